// What kiv needs of its process and of the system's text, where POSIX and
// Windows differ: environment values and paths are bytes on the one and
// UTF-16 on the other, error codes are errno values or Win32 codes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kiv {

// The value of the environment variable `name` (ASCII) as a path, or nothing
// when it is not set.
std::optional<std::filesystem::path> environment_path(const char* name);

// `path` as UTF-8 for messages; on Windows what is not valid UTF-16 shows as
// U+FFFD.
std::string path_text(const std::filesystem::path& path);

// This process's id.
unsigned long process_id();

// The system's text for the error code the platform's calls report.
std::string error_text(int code);

}  // namespace kiv
