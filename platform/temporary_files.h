// The temporary files that replace_through_temporary (replace_file.h) writes
// beside the file it replaces, and how one that a killed writer left behind
// is told from one that is still being written.
//
// A writer holds its temporary file locked from the moment it exists until
// it has been renamed over the target or removed: on POSIX an advisory lock
// (flock) on its open file, taken before the writer uses the file; on Windows
// a handle that shares nothing, opened by the create itself. Whether anyone
// still writes a temporary file is told by that lock alone, never by the
// process id in its name: a process of another machine or container sharing
// the directory may have the same id, and a later process may be given it.
// A cleaner takes the same lock without waiting before it removes a file, so
// that it never removes one a live writer holds, and a writer never writes
// one that a cleaner has taken.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The temporary file for `target` that the writer with process id `pid`
// tries at its `attempt`th try: the target's name followed by ".tmp", the id,
// "-" and the attempt, in decimal ("setup.exitcode.tmp4242-0").
std::filesystem::path temporary_file_name(const std::filesystem::path& target, std::uint64_t pid,
                                          int attempt);

// How many names a writer tries before it gives up; attempts are below it.
inline constexpr int kTemporaryFileAttempts = 100;

// The name of the file that `file_name` (a name alone, as UTF-8) is a
// temporary file for, when it has exactly the form temporary_file_name gives:
// a name that is not empty, ".tmp", a process id above 0 and an attempt below
// kTemporaryFileAttempts, both without leading zeros. Nothing for any other
// name ("a.tmp12", "a.tmp012-0", "a.tmp12-100", ".tmp12-0").
std::optional<std::string> temporary_file_target(std::string_view file_name);

// The entries directly in `dir` named as temporary files are, that are
// regular files (a link or a directory is never one a writer made), in the
// order of their names. A directory that does not exist holds none. Throws a
// platform::Error naming `dir` when it cannot be read.
std::vector<std::filesystem::path> temporary_files_in(const std::filesystem::path& dir);

enum class TemporaryFileState {
  // No writer holds it: a writer was killed before it could finish.
  kAbandoned,
  // A live writer holds it.
  kBeingWritten,
  // Nothing stands at the path any more, or something a writer did not make
  // (it was renamed over its target, or removed, meanwhile).
  kGone,
};

// What holds the temporary file at `path` now. Takes its lock for a moment
// and changes nothing. Throws a platform::Error naming `path` when the file
// cannot be opened to tell (its permissions forbid it).
TemporaryFileState temporary_file_state(const std::filesystem::path& path);

// Removes the temporary file at `path` when no writer holds it, while holding
// its lock, so that no writer can take it meanwhile; a file a live writer
// holds is left as it is. Returns what it found: kAbandoned for a file it
// removed. Throws a platform::Error naming `path` when it cannot be opened or
// removed.
TemporaryFileState remove_abandoned_temporary(const std::filesystem::path& path);

namespace detail {
// What differs between platforms: tells what holds the temporary file at
// `path`, and with `remove` removes it when that is no writer, as above.
TemporaryFileState take_temporary_file(const std::filesystem::path& path, bool remove);
}  // namespace detail

}  // namespace platform
