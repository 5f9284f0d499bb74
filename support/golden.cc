#include "support/golden.h"

#include <limits>
#include <string_view>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/utf8.h"
#include "support/checks.h"
#include "support/project_root.h"

namespace support {
namespace {

std::string_view kind_text(IntErrorKind kind) {
  switch (kind) {
    case IntErrorKind::kEmpty: return "Empty";
    case IntErrorKind::kInvalidDigit: return "InvalidDigit";
    case IntErrorKind::kPosOverflow: return "PosOverflow";
    case IntErrorKind::kNegOverflow: return "NegOverflow";
  }
  return "InvalidDigit";
}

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

std::string ParseIntError::diagnostic() const {
  return "ParseIntError { kind: " + std::string(kind_text(kind_)) + " }";
}

const char* ParseIntError::what() const noexcept {
  switch (kind_) {
    case IntErrorKind::kEmpty: return "cannot parse integer from empty string";
    case IntErrorKind::kInvalidDigit: return "invalid digit found in string";
    case IntErrorKind::kPosOverflow: return "number too large to fit in target type";
    case IntErrorKind::kNegOverflow: return "number too small to fit in target type";
  }
  return "invalid integer";
}

std::int32_t parse_i32(std::string_view text) {
  if (text.empty()) throw ParseIntError(IntErrorKind::kEmpty);
  const bool negative = text.front() == '-';
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  if (text.empty()) throw ParseIntError(IntErrorKind::kInvalidDigit);
  for (char c : text) {
    if (c < '0' || c > '9') throw ParseIntError(IntErrorKind::kInvalidDigit);
  }
  // Accumulate the magnitude, which may be one beyond the positive maximum.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (char c : text) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kLimit) break;
  }
  if (negative) {
    if (magnitude > kLimit) throw ParseIntError(IntErrorKind::kNegOverflow);
    return static_cast<std::int32_t>(-magnitude);
  }
  if (magnitude >= kLimit) throw ParseIntError(IntErrorKind::kPosOverflow);
  return static_cast<std::int32_t>(magnitude);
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
