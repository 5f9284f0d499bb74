// Whole-file reads and writes and directory creation, reporting failures as
// platform::Error with the operating system's error number.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The bytes of a regular file (links followed), whatever they are; anything
// else fails at once, without a read that could block or never end. The
// error carries no path: callers name the file in their own message.
std::string read_file(const std::filesystem::path& path);

// Creates or truncates the file and writes the bytes whole.
void write_file(const std::filesystem::path& path, std::string_view bytes);

// Creates the file, empty, when it is missing; otherwise leaves its bytes
// as they are and sets its modification time to now, as touch(1) does.
// Fails for what cannot be opened for writing. The error carries no path.
void touch_file(const std::filesystem::path& path);

// Creates the directory and any missing parents.
void create_directories(const std::filesystem::path& path);

// Whether the path names an entry, following links; an entry whose status
// cannot be queried counts as missing.
bool exists(const std::filesystem::path& path);

// Whether both paths reach the same file or directory (links followed), by
// the system's identity of the entry rather than by how the paths are
// spelt. False when either cannot be reached.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace platform
