/*
 * Tests the wide conversions and the path text helpers on Windows strings. A WTF-8 table checks
 * that each wide string, including lone and reversed surrogates and an embedded null, maps to the
 * expected bytes and back, and that utf8::is_valid holds only for rows without a lone surrogate.
 * Other tests check that bytes which are not WTF-8 turn into U+FFFD, and how paths holding such
 * units are displayed and converted.
 */
#include "platform/wide-windows.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/path_text.h"
#include "platform/utf8.h"

namespace platform {
namespace {

TEST(Wtf8, EveryWideStringRoundTripsAndOnlyValidUnicodeIsValidUtf8) {
  struct Row {
    std::wstring wide;
    std::string wtf8;
    bool valid;
  };
  const Row rows[] = {
      {L"", "", true},
      {L"plain", "plain", true},
      {L"caf\u00E9 \u20AC", "caf\xC3\xA9 \xE2\x82\xAC", true},
      {std::wstring{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80", true},
      {std::wstring{L'a', 0xD800, L'b'},
       "a\xED\xA0\x80"
       "b",
       false},
      {std::wstring{0xDC00}, "\xED\xB0\x80", false},
      // A low surrogate before a high one is no pair.
      {std::wstring{0xDE00, 0xD83D}, "\xED\xB8\x80\xED\xA0\xBD", false},
      {std::wstring(1, L'\0') + L"x", std::string(1, '\0') + "x", true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(wide_to_wtf8(row.wide), row.wtf8) << utf8::escape_for_display(row.wtf8);
    EXPECT_EQ(wtf8_to_wide(row.wtf8), row.wide) << utf8::escape_for_display(row.wtf8);
    // A lone surrogate is written as ED followed by A0 to BF, which is_valid rejects as a
    // surrogate, so valid is false for exactly those rows.
    EXPECT_EQ(utf8::is_valid(row.wtf8), row.valid) << utf8::escape_for_display(row.wtf8);
  }
}

TEST(Wtf8, BytesThatAreNoWtf8BecomeReplacementCharacters) {
  EXPECT_EQ(wtf8_to_wide("a\xFF"
                         "b"),
            L"a\uFFFDb");
  // C0 cannot start any sequence, so C0 and AF are replaced one by one.
  EXPECT_EQ(wtf8_to_wide("\xC0\xAF"), L"\uFFFD\uFFFD");
  EXPECT_EQ(wtf8_to_wide("\xE2\x82"), L"\uFFFD");
  EXPECT_EQ(wtf8_to_wide("\xF4\x90\x80\x80"), L"\uFFFD");
}

TEST(PathText, DisplayReplacesEachUnpairedSurrogateOnce) {
  // The path holds one proper pair, then a low surrogate followed by a high one, then another
  // proper pair; each pair should be displayed as four bytes and each of the two lone surrogates
  // as its own U+FFFD.
  const std::filesystem::path path(std::wstring{L'C', L':', L'\\', 0xD800, 0xDC00, L'\\', 0xDFFF,
                                                0xD800, L'\\', 0xD83D, 0xDE00, L'\\', L'k'});
  EXPECT_EQ(path_display(path),
            "C:\\\xF0\x90\x80\x80\\\xEF\xBF\xBD\xEF\xBF\xBD\\\xF0\x9F\x98\x80\\k");
  // Converting to UTF-8 and back must return the same path, lone surrogates included.
  EXPECT_EQ(path_from_utf8(path_to_utf8(path)), path);
  EXPECT_EQ(path_from_utf8("C:\\caf\xC3\xA9").native(), L"C:\\caf\u00E9");
}

TEST(PathText, GenericDisplayTurnsEveryBackslashIntoASlashAndNothingElse) {
  // Only backslashes change: the doubled separator and the leading double backslash become doubled
  // slashes.
  EXPECT_EQ(path_display_generic(std::filesystem::path(L"Z:\\a\\\\b/c\\kiv.exe")),
            "Z:/a//b/c/kiv.exe");
  EXPECT_EQ(path_display_generic(std::filesystem::path(L"\\\\server\\share\\x")),
            "//server/share/x");
}

}  // namespace
}  // namespace platform
