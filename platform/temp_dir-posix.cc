#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/error.h"
#include "platform/temp_dir.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

constexpr int kOpenDirectory = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> entry_names(int dir_fd) {
  std::vector<std::string> names;
  // fdopendir takes over the descriptor it is given, so give it a copy.
  const int copy = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// Removes what the directory holds. Entries are opened relative to their
// parent with O_NOFOLLOW, so a link swapped in for a directory is removed as
// a link and never leads the removal outside the tree.
void remove_contents(int dir_fd) {
  for (const auto& name : entry_names(dir_fd)) {
    if (::unlinkat(dir_fd, name.c_str(), 0) == 0) continue;
    UniqueFd child(::openat(dir_fd, name.c_str(), kOpenDirectory));
    if (!child) continue;
    // A tool may leave a directory it cannot write itself; the owner may
    // still open it up in order to empty it.
    ::fchmod(child.get(), S_IRWXU);
    remove_contents(child.get());
    ::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

std::string random_temp_suffix() {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // getrandom opens no descriptor. Bytes of 248 and above are dropped so that
  // each of the 62 characters is equally likely.
  constexpr unsigned kUsable = 256 / kAlphabet.size() * kAlphabet.size();
  std::string suffix;
  while (suffix.size() < 6) {
    unsigned char bytes[16];
    const ssize_t n = ::getrandom(bytes, sizeof bytes, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error::os(errno);
    }
    for (ssize_t i = 0; i < n && suffix.size() < 6; ++i) {
      if (bytes[i] < kUsable) suffix += kAlphabet[bytes[i] % kAlphabet.size()];
    }
  }
  return suffix;
}

TempDir TempDir::create_in(const std::filesystem::path& parent,
                           const std::function<std::string()>& draw) {
  for (int attempt = 0; attempt < kTempDirAttempts; ++attempt) {
    auto path = parent / (".tmp" + draw());
    // Private to its owner, as mkdtemp makes it: a home may hold what the
    // tool keeps per user, which no other user of the machine should read.
    if (::mkdir(path.c_str(), S_IRWXU) == 0) return TempDir(std::move(path));
    if (errno != EEXIST) throw Error::os(errno, path);
  }
  throw Error::custom(ErrorKind::kAlreadyExists, "too many temporary files exist", parent);
}

void remove_tree(const std::filesystem::path& path) noexcept {
  UniqueFd dir(::open(path.c_str(), kOpenDirectory));
  if (!dir) {
    ::unlink(path.c_str());
    return;
  }
  remove_contents(dir.get());
  dir.reset();
  ::rmdir(path.c_str());
}

}  // namespace platform
