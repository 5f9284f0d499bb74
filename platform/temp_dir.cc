#include "platform/temp_dir.h"

#include <functional>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/error.h"
#include "platform/thread_listener.h"

namespace platform {

std::string random_temp_suffix() {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Bytes of 248 and above are dropped so that each of the 62 characters is
  // equally likely.
  constexpr unsigned kUsable = 256 / kAlphabet.size() * kAlphabet.size();
  std::string suffix;
  while (suffix.size() < 6) {
    unsigned char bytes[16];
    fill_random(bytes);
    for (unsigned char byte : bytes) {
      if (suffix.size() < 6 && byte < kUsable) suffix += kAlphabet[byte % kAlphabet.size()];
    }
  }
  return suffix;
}

TempDir TempDir::create() {
  return create_in(system_temp_directory(), random_temp_suffix);
}

TempDir TempDir::create_in(const std::filesystem::path& parent,
                           const std::function<std::string()>& draw) {
  for (int attempt = 0; attempt < kTempDirAttempts; ++attempt) {
    auto path = parent / (".tmp" + draw());
    if (create_directory_once(path)) return TempDir(std::move(path));
  }
  throw Error::custom(ErrorKind::kAlreadyExists, "too many temporary files exist", parent);
}

bool remove_tree_fully(const std::filesystem::path& path) noexcept {
  remove_tree(path);
  // Asking for the status opens nothing, so it works where the removal ran
  // out of descriptors. A path whose status cannot be had is not known gone.
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() ==
         std::filesystem::file_type::not_found;
}

namespace {

void remove_or_note(const std::filesystem::path& path) noexcept {
  if (path.empty() || remove_tree_fully(path)) return;
  if (ThreadListener* listener = thread_listener()) listener->removal_failed(path);
}

}  // namespace

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    remove_or_note(path_);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TempDir::~TempDir() {
  remove_or_note(path_);
}

}  // namespace platform
