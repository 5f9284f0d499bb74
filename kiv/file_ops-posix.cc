/*
 * Does kiv's file system work with POSIX calls and turns each unexpected errno into a Failure that
 * names the path. A missing file is reported through return values rather than thrown. Both
 * readers share one loop that drains a descriptor until end of file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "kiv/errors.h"
#include "kiv/file_handle.h"
#include "kiv/file_ops.h"

namespace kiv {
namespace {

std::string read_all(int fd, const std::filesystem::path& what) {
  std::string data;
  // A 64 KiB buffer: a 1 MiB input needs at least 16 reads before the zero-length read ends the
  // loop.
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return data;
    } else if (errno != EINTR) {
      throw system_failure("cannot read", what, errno);
    }
  }
}

}  // namespace

std::string read_standard_input() {
  return read_all(STDIN_FILENO, "standard input");
}

std::optional<std::string> read_file_if_present(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor from passing into programs started later.
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    // ENOTDIR means some parent is not a directory, so the file cannot exist either.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw system_failure("cannot open", path, errno);
  }
  return read_all(static_cast<int>(file.get()), path);
}

void ensure_directory(const std::filesystem::path& path) {
  // Walk down from the top so each missing level is made in turn; a level
  // made by another kiv in the meantime shows up as EEXIST and is fine.
  std::filesystem::path partial;
  for (const auto& part : path) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    const int error = errno;
    if (error == EEXIST && directory_exists(partial)) continue;
    // A level that exists but is not a directory is reported as ENOTDIR rather than EEXIST.
    throw system_failure("cannot create directory", partial, error == EEXIST ? ENOTDIR : error);
  }
}

bool file_exists(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool directory_exists(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool remove_file_if_present(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  throw system_failure("cannot remove", path, errno);
}

}  // namespace kiv
