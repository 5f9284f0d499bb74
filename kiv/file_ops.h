// Thin wrappers over the POSIX calls kiv needs, each retrying on EINTR and
// turning errors into Failure with the path concerned.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kiv {

// Everything left on `fd` up to end of input. `what` names it in errors.
std::string read_all(int fd, std::string_view what);

// Writes all of `data` to `fd`, which was opened on `path`.
void write_all(int fd, std::string_view data, const std::filesystem::path& path);

// Creates `path` and any missing parents, owner-only since listener state
// holds other people's messages. An existing directory is fine.
void ensure_directory(const std::filesystem::path& path);

// Whether `path` is a regular file. A missing path, or one under a missing
// directory, is simply not one.
bool file_exists(const std::filesystem::path& path);

// Whether `path` is a directory, following symbolic links.
bool directory_exists(const std::filesystem::path& path);

// Removes the file at `path`. Returns false when there was none.
bool remove_file_if_present(const std::filesystem::path& path);

// Flushes the directory entry changes of `dir` (a rename into it) to disk.
void sync_directory(const std::filesystem::path& dir);

}  // namespace kiv
