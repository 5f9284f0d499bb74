// The UTF-8 and UTF-16 conversions kiv's Windows code relies on. They are
// portable code, so they are checked on every platform; each wchar_t holds
// one UTF-16 code unit.
#include "kiv/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace kiv {
namespace {

const std::string kFffd = "\xef\xbf\xbd";

TEST(Utf16, RoundTripsEveryRangeOfUnicode) {
  struct Case {
    std::wstring utf16;
    std::string utf8;
  };
  const Case cases[] = {
      {L"", ""},
      {L"plain ASCII", "plain ASCII"},
      {std::wstring{0x00E9}, "\xc3\xa9"},                      // 2 bytes
      {std::wstring{0x07FF, 0x0800}, "\xdf\xbf\xe0\xa0\x80"},  // the 2/3-byte border
      {std::wstring{0xD7FF, 0xE000, 0xFFFF}, "\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf"},
      {std::wstring{0xD83C, 0xDFE0}, "\xf0\x9f\x8f\xa0"},  // a surrogate pair
      {std::wstring{0xDBFF, 0xDFFF}, "\xf4\x8f\xbf\xbf"},  // U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8);
    EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16);
  }
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(utf16_to_utf8(std::wstring{L'a', 0xD800}), "a" + kFffd);
  EXPECT_EQ(utf16_to_utf8(std::wstring{0xDC00, L'a'}), kFffd + "a");
  EXPECT_EQ(utf16_to_utf8(std::wstring{0xD800, 0xD800, 0xDC00}), kFffd + "\xf0\x90\x80\x80");
  EXPECT_EQ(utf16_to_utf8(std::wstring{0xDC00, 0xD800}), kFffd + kFffd);
}

TEST(Utf16, IllFormedUtf8IsReplacedByMaximalSubparts) {
  const std::wstring r{0xFFFD};
  struct Case {
    std::string utf8;
    std::wstring utf16;
  };
  const Case cases[] = {
      {"\x80", r},                          // a lone continuation byte
      {"\xc0\xaf", r + r},                  // overlong: both bytes bad
      {"\xe0\x80\xaf", r + r + r},          // overlong three-byte form
      {"\xed\xa0\x80", r + r + r},          // an encoded surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\xe1\x80"
       "a",
       r + L"a"},           // cut short: one replacement
      {"\xf0\x9f\x8f", r},  // cut short at the end
      {"a\xff"
       "b",
       L"a" + r + L"b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
  }
}

}  // namespace
}  // namespace kiv
