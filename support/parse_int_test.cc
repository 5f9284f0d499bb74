/*
 * Tests parse_i32 against two tables. One table holds texts it must accept and the value each
 * gives. The other holds texts it must reject and the IntErrorKind each throws. The test also
 * checks the text diagnostic() writes for one kind.
 */
#include "support/parse_int.h"

#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace support {
namespace {

TEST(ParseI32, AcceptsOneSignThenAsciiDigitsWithinRange) {
  // The minimum is written as -2147483647 - 1 so that every operand is an int. The row of many
  // leading zeros shows that zeros alone never count toward overflow.
  const std::pair<std::string_view, std::int32_t> rows[] = {
      {"0", 0},
      {"-0", 0},
      {"000", 0},
      {"+3", 3},
      {"-1", -1},
      {"0042", 42},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"00000000000000000002147483647", 2147483647},
  };
  for (const auto& [text, value] : rows)
    EXPECT_EQ(parse_i32(text), value) << text;
}

TEST(ParseI32, RejectsEverythingElseWithItsKind) {
  // A lone sign is an invalid digit, not empty, since kEmpty is only for no text at all. A leading
  // space is rejected because the caller trims first. The overflow kind follows the sign, so 23
  // nines are kPosOverflow.
  const std::pair<std::string_view, IntErrorKind> rows[] = {
      {"", IntErrorKind::kEmpty},
      {"+", IntErrorKind::kInvalidDigit},
      {"-", IntErrorKind::kInvalidDigit},
      {"+-1", IntErrorKind::kInvalidDigit},
      {"--1", IntErrorKind::kInvalidDigit},
      {"1 2", IntErrorKind::kInvalidDigit},
      {" 1", IntErrorKind::kInvalidDigit},
      {"1.0", IntErrorKind::kInvalidDigit},
      {"0x1", IntErrorKind::kInvalidDigit},
      {"1_000", IntErrorKind::kInvalidDigit},
      {"\xEF\xBB\xBF"
       "0",
       IntErrorKind::kInvalidDigit},
      {"\xD9\xA3", IntErrorKind::kInvalidDigit},  // ARABIC-INDIC DIGIT THREE
      {"2147483648", IntErrorKind::kPosOverflow},
      {"99999999999999999999999", IntErrorKind::kPosOverflow},
      {"-2147483649", IntErrorKind::kNegOverflow},
  };
  for (const auto& [text, kind] : rows) {
    try {
      parse_i32(text);
      // This line is reached only when nothing was thrown. An exception of another type is not
      // caught here and fails the test.
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ParseIntError& error) {
      EXPECT_EQ(error.kind(), kind) << text;
    }
  }
  EXPECT_EQ(ParseIntError(IntErrorKind::kPosOverflow).diagnostic(),
            "ParseIntError { kind: PosOverflow }");
}

}  // namespace
}  // namespace support
