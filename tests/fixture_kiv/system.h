// What the fixture tool needs from the operating system beyond standard C++.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fixture_kiv {

// Puts standard output and standard error in binary mode, so that the bytes
// written are the bytes the reader gets. Throws std::runtime_error.
void use_binary_output();

// The path of the running executable, whatever name it was started by.
// Throws std::runtime_error.
std::filesystem::path own_executable();

// Every NAME=VALUE entry of the process's environment, as UTF-8.
// Throws std::runtime_error.
std::vector<std::string> environment_entries();

}  // namespace fixture_kiv
