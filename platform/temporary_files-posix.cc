#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/temporary_files.h"
#include "platform/unique_fd-posix.h"

namespace platform {

namespace {

bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// Opens the file at `path`, takes its lock without waiting and, when
// `remove`, removes it while the lock is held.
TemporaryFileState detail::take_temporary_file(const std::filesystem::path& path, bool remove) {
  // Not followed: a link is never a writer's. Not waited on: a FIFO put in
  // the file's place would block the open.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    if (errno == ENOENT || errno == ELOOP) return TemporaryFileState::kGone;
    throw Error::os(errno, path);
  }
  struct stat opened;
  if (::fstat(fd.get(), &opened) != 0) throw Error::os(errno, path);
  if (!S_ISREG(opened.st_mode)) return TemporaryFileState::kGone;
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return TemporaryFileState::kBeingWritten;
    if (errno != EINTR) throw Error::os(errno, path);
  }
  // Between the open and the lock, the writer may have renamed the file over
  // its target and let it go; the name is then another file's, or nothing.
  struct stat named;
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return TemporaryFileState::kGone;
    throw Error::os(errno, path);
  }
  if (!same_inode(opened, named)) return TemporaryFileState::kGone;
  if (remove && ::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return TemporaryFileState::kGone;
    throw Error::os(errno, path);
  }
  return TemporaryFileState::kAbandoned;
}

}  // namespace platform
