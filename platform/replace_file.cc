#include "platform/replace_file.h"

#include <system_error>

#include "platform/error.h"

namespace platform {

void check_report_path(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw Error::custom(ErrorKind::kInvalidInput, "Is a directory", path);
  }
}

void replace_file(const std::filesystem::path& path, std::string_view bytes) {
  replace_file(path, [bytes](std::ostream& out) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  });
}

}  // namespace platform
