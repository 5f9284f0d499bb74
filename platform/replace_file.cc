/*
 * Builds the bytes-at-hand entry points on the per-platform writers, and a directory check that
 * fails early; the bytes become a writer that streams them unchanged.
 */
#include "platform/replace_file.h"

#include <system_error>

#include "platform/error.h"

namespace platform {

void check_report_path(const std::filesystem::path& path) {
  std::error_code error;
  // A path that cannot be examined, such as a missing one, reads as not a directory and passes.
  if (std::filesystem::is_directory(path, error)) {
    throw Error::custom(ErrorKind::kInvalidInput, "Is a directory", path);
  }
}

namespace {

std::function<void(std::ostream&)> writing(std::string_view bytes) {
  return [bytes](std::ostream& out) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
}

}  // namespace

void replace_file(const std::filesystem::path& path, std::string_view bytes) {
  replace_file(path, writing(bytes));
}

void replace_regular_file(const std::filesystem::path& path, std::string_view bytes) {
  replace_through_temporary(regular_file_behind(path), path, writing(bytes));
}

}  // namespace platform
