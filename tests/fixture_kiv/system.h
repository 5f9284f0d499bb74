// What the fixture tool needs from the operating system beyond standard C++.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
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

// Creates `path` holding `bytes` unless something is already there, in one
// step that no other process can come between; returns false when the path
// was taken. Throws std::runtime_error for any other failure.
bool create_new_file(const std::filesystem::path& path, std::string_view bytes);

// Takes the running executable away from its path (a running program cannot
// be deleted on Windows, but it can be renamed). Throws std::runtime_error.
void remove_own_executable(const std::filesystem::path& self);

// Ends the process by `signal`, with its default action and no core file.
// Throws std::runtime_error where the process lives on (on Windows, which
// has no such signals).
[[noreturn]] void die_by_signal(int signal);

}  // namespace fixture_kiv
