#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/replace_file.h"
#include "platform/unique_fd-posix.h"
#include "platform/write_all-posix.h"
#include "platform/write_buffer.h"

namespace platform {

namespace {

// Removes the temporary file unless the rename has taken it.
class TemporaryName {
 public:
  explicit TemporaryName(std::string name) : name_(std::move(name)) {}
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() {
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  const std::string& name() const { return name_; }
  void release() { name_.clear(); }

 private:
  std::string name_;
};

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
  // A name of this process's own beside the target, so that the rename
  // stays within one file system; a stale one from an earlier process with
  // the same id is passed over rather than reused.
  const std::string base = target.native() + ".tmp" + std::to_string(::getpid()) + "-";
  UniqueFd fd;
  std::string name;
  for (int attempt = 0; !fd; ++attempt) {
    name = base + std::to_string(attempt);
    fd.reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd && (errno != EEXIST || attempt == 99)) throw Error::os(errno, named);
  }
  TemporaryName temporary(name);

  stream_to(fd.get(), named, produce);
  if (::fsync(fd.get()) != 0) throw Error::os(errno, named);
  // A failing close can be the first report of a failed write.
  if (::close(fd.release()) != 0) throw Error::os(errno, named);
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
