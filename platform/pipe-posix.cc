/*
 * Creates close-on-exec pipes whose ends never land on descriptors 0 to 2.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/pipe-posix.h"

namespace platform {
namespace {

UniqueFd above_standard_streams(int fd) {
  UniqueFd owned(fd);
  if (fd > STDERR_FILENO) return owned;
  // A low end moves to the lowest free number above 2, and the original closes when owned goes out
  // of scope, on return or on throw.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) throw Error::os(errno);
  return UniqueFd(moved);
}

}  // namespace

Pipe make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw Error::os(errno);
  UniqueFd read(ends[0]);
  UniqueFd write(ends[1]);
  return Pipe{above_standard_streams(read.release()), above_standard_streams(write.release())};
}

}  // namespace platform
