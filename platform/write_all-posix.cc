/*
 * Writes a byte string to a descriptor in a loop, dropping each prefix the system accepts,
 * retrying when a signal interrupts a write and throwing with the path on any other failure.
 */
#include "platform/write_all-posix.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/error.h"

namespace platform {

void write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error::os(errno, path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace platform
