#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/temp_dir.h"
#include "platform/unique_fd-posix.h"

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

std::filesystem::path system_temp_directory() {
  // An empty TMPDIR counts as unset. A relative one is taken from the working
  // directory now, so that the tool, which may run elsewhere, gets a home
  // path that names the same directory.
  const char* tmpdir = std::getenv("TMPDIR");
  std::filesystem::path dir = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  if (dir.is_relative()) {
    std::error_code error;
    const auto working = std::filesystem::current_path(error);
    if (error) throw Error::os(error.value(), dir);
    dir = working / dir;
  }
  return dir;
}

bool create_directory_once(const std::filesystem::path& path) {
  // Private to its owner, as mkdtemp makes it: a home may hold what the tool
  // keeps per user, which no other user of the machine should read.
  if (::mkdir(path.c_str(), S_IRWXU) == 0) return true;
  if (errno == EEXIST) return false;
  throw Error::os(errno, path);
}

void fill_random(std::span<unsigned char> bytes) {
  // getrandom opens no descriptor.
  while (!bytes.empty()) {
    const ssize_t n = ::getrandom(bytes.data(), bytes.size(), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error::os(errno);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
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
