// Signed decimal integers as the golden exit-code files hold them, with the
// error kinds and texts the tool's own parser reports.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace support {

enum class IntErrorKind { kEmpty, kInvalidDigit, kPosOverflow, kNegOverflow };

class ParseIntError : public std::exception {
 public:
  explicit ParseIntError(IntErrorKind kind) : kind_(kind) {}
  IntErrorKind kind() const { return kind_; }
  // ParseIntError { kind: InvalidDigit }
  std::string diagnostic() const;
  const char* what() const noexcept override;

 private:
  IntErrorKind kind_;
};

// A signed 32-bit decimal: at most one sign, then ASCII digits only. The
// caller trims white space first. Throws ParseIntError.
std::int32_t parse_i32(std::string_view text);

}  // namespace support
