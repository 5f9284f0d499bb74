/*
 * Parses a whole string as a signed 32-bit decimal and reports each failure as a ParseIntError of
 * one of four kinds, which what() gives as a sentence and diagnostic() as ParseIntError { kind:
 * Name }.
 */
#include "support/parse_int.h"

#include <limits>

namespace support {
namespace {

std::string_view kind_text(IntErrorKind kind) {
  switch (kind) {
    case IntErrorKind::kEmpty: return "Empty";
    case IntErrorKind::kInvalidDigit: return "InvalidDigit";
    case IntErrorKind::kPosOverflow: return "PosOverflow";
    case IntErrorKind::kNegOverflow: return "NegOverflow";
  }
  // Reached only for a value outside the four kinds.
  return "InvalidDigit";
}

}  // namespace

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
  // A sign alone is an invalid digit, not an empty string.
  if (text.empty()) throw ParseIntError(IntErrorKind::kInvalidDigit);
  for (char c : text) {
    // Every byte is checked before any value is built, so a bad byte wins over overflow:
    // 99999999999x is InvalidDigit, and a second sign as in +-5 is one too.
    if (c < '0' || c > '9') throw ParseIntError(IntErrorKind::kInvalidDigit);
  }
  // Accumulate the magnitude, which may be one beyond the positive maximum.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (char c : text) {
    magnitude = magnitude * 10 + (c - '0');
    // Stopping once past 2147483648 keeps the 64-bit sum from overflowing however many digits
    // follow.
    if (magnitude > kLimit) break;
  }
  if (negative) {
    // The magnitude may reach 2147483648 exactly, giving the 32-bit minimum; -2147483649 is
    // NegOverflow, while an unsigned 2147483648 is PosOverflow below.
    if (magnitude > kLimit) throw ParseIntError(IntErrorKind::kNegOverflow);
    return static_cast<std::int32_t>(-magnitude);
  }
  if (magnitude >= kLimit) throw ParseIntError(IntErrorKind::kPosOverflow);
  return static_cast<std::int32_t>(magnitude);
}

}  // namespace support
