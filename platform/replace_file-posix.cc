#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/unique_fd-posix.h"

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

}  // namespace

void replace_file(const std::filesystem::path& path, std::string_view bytes) {
  // A name of this process's own beside the target, so that the rename
  // stays within one file system; a stale one from an earlier process with
  // the same id is passed over rather than reused.
  const std::string base = path.native() + ".tmp" + std::to_string(::getpid()) + "-";
  UniqueFd fd;
  std::string name;
  for (int attempt = 0; !fd; ++attempt) {
    name = base + std::to_string(attempt);
    fd.reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd && (errno != EEXIST || attempt == 99)) throw Error::os(errno, path);
  }
  TemporaryName temporary(name);

  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error::os(errno, path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd.get()) != 0) throw Error::os(errno, path);
  // A failing close can be the first report of a failed write.
  if (::close(fd.release()) != 0) throw Error::os(errno, path);
  if (::rename(temporary.name().c_str(), path.c_str()) != 0) throw Error::os(errno, path);
  temporary.release();
}

}  // namespace platform
