/*
 * Finds the golden files under the project root and reads them in two ways. The checks' reads fail
 * the case on an unreadable, ill-formed or unparsable file. The yields predicates answer false for
 * those same inputs. Both parse through exit_code_value, so they agree on what a file means.
 */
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
    // Any read error becomes "Failed to read", the displayed path, ": " and the error's
    // description.
    fail("Failed to read " + platform::path_display(path) + ": " + error.description());
  }
}

// The one reading of an exit-code file's UTF-8 text, for the check and for
// blessing alike. Throws ParseIntError.
std::int32_t exit_code_value(std::string_view text) {
  return parse_i32(platform::utf8::trim_white_space(text));
}

}  // namespace

std::filesystem::path golden_dir() {
  return project_root() / "tests/golden/kiv";
}

std::string exit_code_file_name(std::string_view key) {
  return std::string(key) + ".exitcode";
}

std::string stdout_file_name(std::string_view key) {
  return std::string(key) + ".stdout";
}

bool exit_code_file_yields(std::string_view bytes, std::int32_t observed) {
  // Ill-formed bytes and parse errors give false here instead of failing the case. For example,
  // "7\n" is trimmed to "7", parsed, and matches an observed 7.
  if (!platform::utf8::is_valid(bytes)) return false;
  try {
    return exit_code_value(bytes) == observed;
  } catch (const ParseIntError&) {
    return false;
  }
}

bool stdout_file_yields(std::string_view bytes, std::string_view observed) {
  return bytes == observed;
}

std::int32_t expected_exit_code(std::string_view key) {
  const auto path = golden_dir() / exit_code_file_name(key);
  const std::string bytes = read_golden(path);
  // Validated before parsing, so that ill-formed bytes get the read-style message rather than a
  // parse error.
  if (!platform::utf8::is_valid(bytes)) {
    fail("Failed to read " + platform::path_display(path) + ": stream did not contain valid UTF-8");
  }
  try {
    return exit_code_value(bytes);
  } catch (const ParseIntError& error) {
    // The message becomes "operation returned an error: " followed by the parse error's
    // diagnostic.
    fail_with_error(error.diagnostic());
  }
}

std::string expected_stdout(std::string_view key) {
  return read_golden(golden_dir() / stdout_file_name(key));
}

}  // namespace support
