#include "support/golden.h"

#include <string_view>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/utf8.h"
#include "support/fail.h"
#include "support/parse_int.h"
#include "support/project_root.h"

namespace support {
namespace {

std::string read_golden(const std::filesystem::path& path) {
  try {
    return platform::read_file(path);
  } catch (const platform::Error& error) {
    fail("Failed to read " + platform::path_display(path) + ": " + error.description());
  }
}

std::filesystem::path golden_file(std::string_view key, std::string_view ending) {
  return golden_dir() / (std::string(key) + std::string(ending));
}

}  // namespace

std::filesystem::path golden_dir() {
  return project_root() / "tests/golden/kiv";
}

std::int32_t expected_exit_code(std::string_view key) {
  const auto path = golden_file(key, ".exitcode");
  const std::string bytes = read_golden(path);
  if (!platform::utf8::is_valid(bytes)) {
    fail("Failed to read " + platform::path_display(path) + ": stream did not contain valid UTF-8");
  }
  try {
    return parse_i32(platform::utf8::trim_white_space(bytes));
  } catch (const ParseIntError& error) {
    fail_with_error(error.diagnostic());
  }
}

std::string expected_stdout(std::string_view key) {
  return read_golden(golden_file(key, ".stdout"));
}

}  // namespace support
