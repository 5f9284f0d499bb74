#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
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

// A tool may leave a directory that even its owner cannot list, enter or
// empty; the owner may open it up again first. The entry is never followed
// if it is a link: where the C library cannot refuse links itself, the entry
// is checked to be a directory just before.
void open_up(int dir_fd, const char* name) {
  if (::fchmodat(dir_fd, name, S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0) return;
  struct stat status {};
  if (::fstatat(dir_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
    ::fchmodat(dir_fd, name, S_IRWXU, 0);
  }
}

UniqueFd open_directory(int dir_fd, const char* name) {
  UniqueFd fd(::openat(dir_fd, name, kOpenDirectory));
  if (!fd && errno == EACCES) {
    open_up(dir_fd, name);
    fd = UniqueFd(::openat(dir_fd, name, kOpenDirectory));
  }
  return fd;
}

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> identity_of(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return Identity{status.st_dev, status.st_ino};
}

// Who the open directory is, having given its owner what emptying it takes
// should a tool have left it unwritable. Most need nothing, and a change of
// mode is a write to the file system that is then removed anyway.
std::optional<Identity> opened_up(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  if ((status.st_mode & S_IRWXU) != S_IRWXU) ::fchmod(fd, S_IRWXU);
  return Identity{status.st_dev, status.st_ino};
}

// One directory on the way down: its name in its parent, who it is, and the
// entries still to remove.
struct Level {
  std::string name;
  Identity identity;
  std::vector<std::string> pending;
};

// Empties the directory open as `root`, opening up it and each directory
// below it first, without recursion and with at most three descriptors
// open, whatever the depth: the way down keeps only names and identities,
// and the way back up opens ".." and checks that it is the directory it
// came from, so a directory moved away during the removal ends it instead
// of leading it elsewhere. Entries are opened with O_NOFOLLOW, so
// a link is removed as a link and never leads the removal out of the tree.
void remove_contents(UniqueFd root) {
  const auto root_identity = opened_up(root.get());
  if (!root_identity) return;
  std::vector<Level> levels;
  levels.push_back({"", *root_identity, entry_names(root.get())});
  UniqueFd current = std::move(root);
  while (true) {
    Level& level = levels.back();
    if (!level.pending.empty()) {
      const std::string name = std::move(level.pending.back());
      level.pending.pop_back();
      if (::unlinkat(current.get(), name.c_str(), 0) == 0) continue;
      UniqueFd child = open_directory(current.get(), name.c_str());
      if (!child) continue;
      const auto identity = opened_up(child.get());
      if (!identity) continue;
      auto names = entry_names(child.get());
      levels.push_back({name, *identity, std::move(names)});
      current = std::move(child);
      continue;
    }
    if (levels.size() == 1) return;
    UniqueFd parent(::openat(current.get(), "..", kOpenDirectory));
    if (!parent || identity_of(parent.get()) != levels[levels.size() - 2].identity) return;
    current = std::move(parent);
    ::unlinkat(current.get(), level.name.c_str(), AT_REMOVEDIR);
    levels.pop_back();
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
  try {
    UniqueFd dir = open_directory(AT_FDCWD, path.c_str());
    if (!dir) {
      ::unlink(path.c_str());
      return;
    }
    remove_contents(std::move(dir));
    ::rmdir(path.c_str());
  } catch (...) {
    // Out of memory for the names: what is left stays, as any other error.
  }
}

}  // namespace platform
