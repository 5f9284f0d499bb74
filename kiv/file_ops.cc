#include "kiv/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kiv/errors.h"
#include "kiv/unique_fd.h"

namespace kiv {

std::string read_all(int fd, std::string_view what) {
  std::string data;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return data;
    } else if (errno != EINTR) {
      throw system_failure("cannot read", std::string(what), errno);
    }
  }
}

void write_all(int fd, std::string_view data, const std::filesystem::path& path) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n >= 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      throw system_failure("cannot write", path, errno);
    }
  }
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

void sync_directory(const std::filesystem::path& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY));
  if (!fd.valid()) throw system_failure("cannot open directory", dir, errno);
  // Some file systems cannot sync a directory (EINVAL); the rename has
  // still happened, so that is not worth failing over.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) {
    throw system_failure("cannot sync directory", dir, errno);
  }
}

}  // namespace kiv
