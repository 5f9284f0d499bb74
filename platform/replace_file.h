// Writing a report file, so that a reader of a file sees the old report or
// the new one and never a part of either, while a device or a pipe named in
// its place is written to as it is, never replaced.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>

namespace platform {

// Throws a platform::Error naming `path` when it is a directory (links
// followed), which no report can be written to; anything else is left to
// replace_file. Lets a caller refuse the path before any work is done.
void check_report_path(const std::filesystem::path& path);

// Writes what `produce` writes to its stream to `path`. A regular file, or a
// path that does not exist yet, is written to a new temporary file beside it,
// flushed to the disk and renamed over it. Anything else that exists (a
// device such as /dev/null or NUL, a FIFO, a symbolic link such as
// /dev/stdout) is opened and written in place, since renaming over it would
// replace the device or the link with a plain file; a regular file reached
// that way is truncated first, unless it is the one the process's own
// standard output or error writes to, which is added to.
//
// The bytes go out in blocks as `produce` writes them, so that a report of
// any size needs no copy of itself in memory. On failure, of the writes or of
// `produce` itself, the exception is passed on, as a platform::Error naming
// `path` for the file's own failures; the temporary file is removed and a
// replaced `path` is left as it was.
void replace_file(const std::filesystem::path& path,
                  const std::function<void(std::ostream&)>& produce);

// The same, for bytes already at hand.
void replace_file(const std::filesystem::path& path, std::string_view bytes);

// Replaces the regular file at `path` with `bytes`, or creates it, for data
// a project keeps (never a device or a pipe, which replace_file writes to):
// the bytes go to a new temporary file in the file's own directory, flushed
// to the disk and renamed over it, so that a reader, or a failure at any
// point (a full disk, a directory that cannot be written), finds the old
// file whole and no temporary file beside it.
//
// A symbolic link (or a chain of them) is followed, and the file it names is
// replaced in its own directory; the link itself stays a link, never
// replaced by a file. Refused before any write: a link that names nothing,
// and anything that is not a regular file (a directory, a FIFO, a device, a
// socket). The permissions of a replaced file are those a new file gets.
// Throws a platform::Error naming `path`.
void replace_regular_file(const std::filesystem::path& path, std::string_view bytes);

// What differs between platforms.

// Writes what `produce` writes to a new temporary file of this process's own
// beside `target`, flushed to the disk, then renames it over `target`; the
// temporary file is removed on any failure. Errors name `named`, the path
// the caller was given.
void replace_through_temporary(const std::filesystem::path& target,
                               const std::filesystem::path& named,
                               const std::function<void(std::ostream&)>& produce);

// The regular file that `path` names once its links are followed, as the
// system resolves them, or `path` itself when nothing is there yet. Refuses
// a directory, anything else that is not a regular file, and a link to
// nothing, with a platform::Error naming `path`.
std::filesystem::path regular_file_behind(const std::filesystem::path& path);

}  // namespace platform
