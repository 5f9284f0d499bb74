#include "platform/utf8.h"

#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace platform::utf8 {
namespace {

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

std::string replacements(int count) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out += kFffd;
  return out;
}

TEST(Utf8DecodeLossy, ReplacesEachMaximalSubpartOnce) {
  // The Unicode Standard's worked examples of substituting maximal subparts.
  struct Example {
    std::string_view input;
    std::string expected;
  };
  const Example examples[] = {
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + replacements(3) + "b" + replacements(1) + "c" + replacements(2) + "d"},
      {"\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41", replacements(8) + "A"},
      {"\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41", replacements(8) + "A"},
      {"\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42", replacements(5) + "A" + replacements(2) + "B"},
      {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", replacements(4) + "A"},
      // Truncated at the very end.
      {"ok\xF0\x9F\x98", "ok" + replacements(1)},
  };
  for (const auto& example : examples) {
    EXPECT_EQ(decode_lossy(example.input), example.expected) << escape_for_display(example.input);
  }
}

TEST(Utf8DecodeLossy, KeepsValidTextUnchanged) {
  const std::string text = "plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF\n";
  EXPECT_EQ(decode_lossy(text), text);
  EXPECT_EQ(decode_lossy(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Utf8IsValid, AcceptsOnlyWellFormedSequences) {
  struct Row {
    std::string_view bytes;
    bool valid;
  };
  const Row rows[] = {
      {"", true},
      {"ascii", true},
      {"\xC3\xA9", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xEF\xBB\xBF", true},       // a byte-order mark is a character
      {"\xC0\x80", false},          // overlong
      {"\xE0\x9F\xBF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xC3", false},              // truncated
      {"\x80", false},              // lone continuation
      {"\xFF", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(is_valid(row.bytes), row.valid) << escape_for_display(row.bytes);
  }
}

TEST(Utf8Trim, RemovesWhiteSpaceAtBothEndsOnly) {
  struct Row {
    std::string_view input;
    std::string_view expected;
  };
  const Row rows[] = {
      {"0\n", "0"},
      {"0\r\n", "0"},
      {" \t0\t ", "0"},
      {"\v\f0", "0"},
      {"\xC2\x85"
       "1\xC2\xA0",
       "1"},  // U+0085, U+00A0
      {"\xE1\x9A\x80"
       "2\xE2\x80\x8A",
       "2"},  // U+1680, U+200A
      {"\xE2\x80\xA8\xE2\x80\xA9"
       "3\xE2\x80\xAF",
       "3"},  // U+2028, U+2029, U+202F
      {"\xE2\x81\x9F"
       "4\xE3\x80\x80",
       "4"},  // U+205F, U+3000
      {"1 2", "1 2"},
      {" \n\t", ""},
      {"", ""},
      // Not White_Space: byte-order mark, zero-width space, U+200B.
      {"\xEF\xBB\xBF"
       "5",
       "\xEF\xBB\xBF"
       "5"},
      {"6\xE2\x80\x8B", "6\xE2\x80\x8B"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(trim_white_space(row.input), row.expected) << escape_for_display(row.input);
  }
}

TEST(Utf8EscapeForDisplay, MakesControlAndInvalidBytesVisible) {
  EXPECT_EQ(escape_for_display("a\r\n\t\"\\\x01\xFF\xC3\xA9"),
            "a\\r\\n\\t\\\"\\\\\\x01\\xff\xC3\xA9");
}

TEST(Utf8CodePointAt, DecodesEachLength) {
  const std::pair<std::string_view, char32_t> rows[] = {{"A", U'A'},
                                                        {"\xC3\xA9", U'\u00E9'},
                                                        {"\xE2\x80\xAE", U'\u202E'},
                                                        {"\xF0\x9F\x98\x80", U'\U0001F600'}};
  for (const auto& [bytes, expected] : rows) {
    ASSERT_EQ(sequence_length(bytes, 0), bytes.size()) << escape_for_display(bytes);
    EXPECT_EQ(code_point_at(bytes, 0, bytes.size()), expected) << escape_for_display(bytes);
  }
}

// A block of text is cut only where no sequence that its lead byte starts
// runs on past the cut.
TEST(Utf8WholeSequences, LeavesOutOnlyASequenceCutShort) {
  const struct {
    std::string_view bytes;
    std::size_t whole;
  } rows[] = {
      {"", 0},
      {"ab", 2},
      {"a\xC3\xA9", 3},
      {"a\xC3", 1},
      {"a\xE2\x80", 1},
      {"a\xF0\x9F\x98", 1},
      {"a\xF0\x9F\x98\x80", 5},
      // Stray continuation bytes end nothing that runs on.
      {"a\x80\x80\x80\x80", 5},
      // A byte of a lead's form is held back even when no sequence can start
      // with it; the next block, or the last, decides what it is.
      {"a\xFF", 1},
  };
  for (const auto& row : rows)
    EXPECT_EQ(whole_sequences(row.bytes), row.whole) << escape_for_display(row.bytes);
}

TEST(Utf8BoundaryNear, MovesACutOffContinuationBytesOnly) {
  const std::string_view text = "a\xF0\x9F\x98\x80z";
  const struct {
    std::size_t cut;
    std::size_t back;
    std::size_t forward;
  } rows[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 5}, {3, 1, 5}, {4, 1, 5}, {5, 5, 5}, {6, 6, 6}};
  for (const auto& row : rows) {
    EXPECT_EQ(boundary_near(text, row.cut, false), row.back) << row.cut;
    EXPECT_EQ(boundary_near(text, row.cut, true), row.forward) << row.cut;
  }
  // Never further than a sequence can reach, whatever the bytes.
  EXPECT_EQ(boundary_near("a\x80\x80\x80\x80\x80", 5, false), 2u);
}

}  // namespace
}  // namespace platform::utf8
