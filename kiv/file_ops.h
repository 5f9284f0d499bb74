// The file system calls kiv needs, each turning errors into Failure with the
// path concerned.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kiv {

// Everything left on standard input, read as bytes.
std::string read_standard_input();

// The whole content of the file at `path`, or nothing when there is no such
// file (or no directory it could be in).
std::optional<std::string> read_file_if_present(const std::filesystem::path& path);

// Creates `path` and any missing parents, owner-only on POSIX since listener
// state holds other people's messages. An existing directory is fine.
void ensure_directory(const std::filesystem::path& path);

// Whether `path` is a regular file. A missing path, or one under a missing
// directory, is simply not one.
bool file_exists(const std::filesystem::path& path);

// Whether `path` is a directory, following symbolic links.
bool directory_exists(const std::filesystem::path& path);

// Removes the file at `path`. Returns false when there was none.
bool remove_file_if_present(const std::filesystem::path& path);

}  // namespace kiv
