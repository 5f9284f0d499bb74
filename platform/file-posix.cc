#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/unique_fd-posix.h"
#include "platform/write_all-posix.h"

namespace platform {

std::string read_file(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; anything
  // but a regular file is then refused before a read could block or never
  // end (a FIFO, a link to /dev/zero).
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) throw Error::os(errno);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) throw Error::os(errno);
  if (S_ISDIR(status.st_mode)) throw Error::os(EISDIR);
  if (!S_ISREG(status.st_mode)) {
    throw Error::custom(ErrorKind::kInvalidInput, "not a regular file");
  }
  std::string bytes;
  char buffer[64 * 1024];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error::os(errno);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) throw Error::os(errno, path);
  write_all(fd.get(), bytes, path);
  // A failing close can be the first report of a failed write.
  if (::close(fd.release()) != 0) throw Error::os(errno, path);
}

void touch_file(const std::filesystem::path& path) {
  // O_NONBLOCK: a FIFO nobody reads is refused rather than waited on.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd) throw Error::os(errno);
  if (::futimens(fd.get(), nullptr) != 0) throw Error::os(errno);
  if (::close(fd.release()) != 0) throw Error::os(errno);
}

void create_directories(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) throw Error::os(error.value(), path);
}

bool exists(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace platform
