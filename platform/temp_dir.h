// A directory of one's own in the system's temporary directory, removed with
// everything in it when its owner is dropped.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace platform {

class TempDir {
 public:
  // Draws names ".tmp" and six random letters or digits until one is free.
  static TempDir create();
  // Same, in `parent`, with the six characters from `draw`; a seam for tests.
  static TempDir create_in(const std::filesystem::path& parent,
                           const std::function<std::string()>& draw);

  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Removes the directory; when it still stands afterwards, its path goes to
  // the thread's CollectRemovalFailures, if one is installed.
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }
  // Leaves the directory where it is, for a person to look into: it is no
  // longer removed, by this or by anyone.
  void keep() noexcept { path_.clear(); }

 private:
  explicit TempDir(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// How many names are drawn before creation gives up.
inline constexpr int kTempDirAttempts = 65536;

// Six characters drawn from the 62 letters and digits.
std::string random_temp_suffix();

// What differs between platforms.

// The system's temporary directory, as an absolute path; it need not exist.
std::filesystem::path system_temp_directory();

// Creates one directory with the platform's default permissions for a
// private directory. Returns false when an entry of that name exists; throws
// platform::Error carrying the path for any other failure.
bool create_directory_once(const std::filesystem::path& path);

// Fills `bytes` from the system's random source. Throws platform::Error.
void fill_random(std::span<unsigned char> bytes);

// Removes the tree at `path`, never following a link out of it, ignoring
// errors.
void remove_tree(const std::filesystem::path& path) noexcept;

// What the platforms share.

// Removes the tree as remove_tree does and says whether `path` is gone.
bool remove_tree_fully(const std::filesystem::path& path) noexcept;

}  // namespace platform
