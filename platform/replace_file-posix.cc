#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error.h"
#include "platform/replace_file.h"
#include "platform/temporary_files.h"
#include "platform/unique_fd-posix.h"
#include "platform/write_all-posix.h"
#include "platform/write_buffer.h"

namespace platform {

namespace {

// A temporary file of this process's own, locked from its creation until it
// is dropped (temporary_files.h), and removed then unless the rename has
// taken it. The lock is held through a descriptor of its own, so that the
// written one can be closed, and its error seen, before the rename; the
// removal comes first, while the lock is still held.
class LockedTemporary {
 public:
  // Creates the first free name beside `target` and takes its lock. Errors
  // name `named`.
  LockedTemporary(const std::filesystem::path& target, const std::filesystem::path& named);
  LockedTemporary(const LockedTemporary&) = delete;
  LockedTemporary& operator=(const LockedTemporary&) = delete;
  ~LockedTemporary() {
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  int fd() const { return fd_.get(); }
  // Closes the written descriptor; the lock stays.
  int close() { return ::close(fd_.release()); }
  const std::string& name() const { return name_; }
  void release() { name_.clear(); }

 private:
  UniqueFd lock_;
  UniqueFd fd_;
  std::string name_;
};

// Whether `path` still names the file open as `fd`.
bool still_named(const std::string& path, int fd, const std::filesystem::path& named) {
  struct stat opened;
  struct stat at;
  if (::fstat(fd, &opened) != 0) throw Error::os(errno, named);
  if (::lstat(path.c_str(), &at) != 0) {
    if (errno == ENOENT) return false;
    throw Error::os(errno, named);
  }
  return opened.st_dev == at.st_dev && opened.st_ino == at.st_ino;
}

LockedTemporary::LockedTemporary(const std::filesystem::path& target,
                                 const std::filesystem::path& named) {
  // A name of this process's own beside the target, so that the rename
  // stays within one file system; one that exists (a stale one from an
  // earlier process with the same id) is passed over rather than reused.
  for (int attempt = 0;; ++attempt) {
    const std::string name =
        temporary_file_name(target, static_cast<std::uint64_t>(::getpid()), attempt).native();
    UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) {
      if (errno != EEXIST || attempt + 1 == kTemporaryFileAttempts) throw Error::os(errno, named);
      continue;
    }
    // A cleaner that opened the new file before the lock is taken holds its
    // lock only for a check and a removal: the wait is short, and then the
    // name tells whether the file is still this one.
    while (::flock(fd.get(), LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::unlink(name.c_str());
      throw Error::os(error, named);
    }
    if (!still_named(name, fd.get(), named)) {
      if (attempt + 1 == kTemporaryFileAttempts) throw Error::os(ENOENT, named);
      continue;
    }
    lock_.reset(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!lock_) {
      const int error = errno;
      ::unlink(name.c_str());
      throw Error::os(error, named);
    }
    fd_ = std::move(fd);
    name_ = name;
    return;
  }
}

// Hands `produce` a stream whose bytes go to fd as they come.
void stream_to(int fd, const std::filesystem::path& path,
               const std::function<void(std::ostream&)>& produce) {
  stream_through([&](std::string_view bytes) { write_all(fd, bytes, path); }, produce);
}

// The standard stream (1 or 2) that writes to the same file, or -1.
int standard_stream_on(const struct stat& file) {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat standard;
    if (::fstat(fd, &standard) == 0 && standard.st_dev == file.st_dev &&
        standard.st_ino == file.st_ino) {
      return fd;
    }
  }
  return -1;
}

void write_in_place(const std::filesystem::path& path,
                    const std::function<void(std::ostream&)>& produce) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) throw Error::os(errno, path);
  struct stat file;
  if (::fstat(fd.get(), &file) != 0) throw Error::os(errno, path);
  const bool regular = S_ISREG(file.st_mode);
  if (regular) {
    // A link to the file the report itself goes to (/dev/stdout redirected
    // to a file): the bytes follow what was written there, through the same
    // offset, rather than truncating or overwriting it.
    if (const int standard = standard_stream_on(file); standard >= 0) {
      fd.reset(::fcntl(standard, F_DUPFD_CLOEXEC, 0));
      if (!fd) throw Error::os(errno, path);
    } else if (::ftruncate(fd.get(), 0) != 0) {
      throw Error::os(errno, path);
    }
  }
  stream_to(fd.get(), path, produce);
  // Only a file has a disk to flush to; a device or a pipe refuses fsync.
  if (regular && ::fsync(fd.get()) != 0) throw Error::os(errno, path);
  if (::close(fd.release()) != 0) throw Error::os(errno, path);
}

}  // namespace

void replace_through_temporary(const std::filesystem::path& target,
                               const std::filesystem::path& named,
                               const std::function<void(std::ostream&)>& produce) {
  LockedTemporary temporary(target, named);
  stream_to(temporary.fd(), named, produce);
  if (::fsync(temporary.fd()) != 0) throw Error::os(errno, named);
  // A failing close can be the first report of a failed write.
  if (temporary.close() != 0) throw Error::os(errno, named);
  // Renamed while still locked, so that no cleaner takes it for abandoned
  // before it has its name.
  if (::rename(temporary.name().c_str(), target.c_str()) != 0) throw Error::os(errno, named);
  temporary.release();
}

std::filesystem::path regular_file_behind(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  // As many links as the system itself follows before it gives up (ELOOP).
  for (int hops = 0; hops < 40; ++hops) {
    struct stat entry;
    if (::lstat(at.c_str(), &entry) != 0) {
      if (errno != ENOENT) throw Error::os(errno, path);
      if (hops == 0) return at;
      throw Error::custom(ErrorKind::kNotFound, "a symbolic link to nothing", path);
    }
    if (S_ISREG(entry.st_mode)) return at;
    if (S_ISDIR(entry.st_mode)) throw Error::os(EISDIR, path);
    if (!S_ISLNK(entry.st_mode)) {
      throw Error::custom(ErrorKind::kInvalidInput, "not a regular file", path);
    }
    std::string target(static_cast<std::size_t>(entry.st_size) + 1, '\0');
    while (true) {
      const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
      if (n < 0) throw Error::os(errno, path);
      if (static_cast<std::size_t>(n) < target.size()) {
        target.resize(static_cast<std::size_t>(n));
        break;
      }
      // The link changed meanwhile and grew; read it again with more room.
      target.resize(target.size() * 2);
    }
    const std::filesystem::path next(target);
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  throw Error::os(ELOOP, path);
}

void replace_file(const std::filesystem::path& path,
                  const std::function<void(std::ostream&)>& produce) {
  struct stat entry;
  if (::lstat(path.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode)) {
    if (S_ISDIR(entry.st_mode)) throw Error::os(EISDIR, path);
    write_in_place(path, produce);
    return;
  }

  replace_through_temporary(path, path, produce);
}

}  // namespace platform
