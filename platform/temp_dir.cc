#include "platform/temp_dir.h"

#include <utility>

#include "platform/error.h"

namespace platform {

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
