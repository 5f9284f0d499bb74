#include "platform/temp_dir.h"

#include <random>
#include <utility>

#include "platform/error.h"

namespace platform {

std::string random_temp_suffix() {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string suffix(6, ' ');
  for (char& c : suffix)
    c = kAlphabet[pick(source)];
  return suffix;
}

TempDir TempDir::create() {
  std::error_code error;
  const auto parent = std::filesystem::temp_directory_path(error);
  if (error) throw Error::os(error.value());
  return create_in(parent, random_temp_suffix);
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    if (!path_.empty()) remove_tree(path_);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TempDir::~TempDir() {
  if (!path_.empty()) remove_tree(path_);
}

}  // namespace platform
