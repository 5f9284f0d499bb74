/*
 * Checks unified_line_diff against whole expected texts: how changes group into hunks and how
 * hunks are numbered, the markers for invisible bytes, the indent on every line, and the caps on
 * lines, bytes and line width for inputs far beyond them. The helper diff fixes the label and a
 * two-space indent so that each expectation reads as a report would show it.
 */
#include "support/line_diff.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

namespace support {
namespace {

std::string diff(std::string_view golden, std::string_view observed,
                 const LineDiffLimits& limits = {}) {
  return unified_line_diff("tests/golden/kiv/k.stdout", golden, observed, limits, "  ");
}

TEST(UnifiedLineDiff, EqualInputsHaveNoDiff) {
  EXPECT_EQ(diff("a\nb\n", "a\nb\n"), "");
  EXPECT_EQ(diff("", ""), "");
}

TEST(UnifiedLineDiff, ShowsEachChangeWithThreeLinesOfContextAndNumberedHunks) {
  const std::string golden = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n";
  std::string observed = golden;
  observed.replace(observed.find("4\n"), 2, "four\n");
  observed.replace(observed.find("13\n"), 3, "");
  EXPECT_EQ(diff(golden, observed),
            "  --- tests/golden/kiv/k.stdout\n"
            "  +++ observed\n"
            "  @@ -1,7 +1,7 @@\n"
            "   1\n"
            "   2\n"
            "   3\n"
            "  -4\n"
            "  +four\n"
            "   5\n"
            "   6\n"
            "   7\n"
            "  @@ -10,7 +10,6 @@\n"
            "   10\n"
            "   11\n"
            "   12\n"
            "  -13\n"
            "   14\n"
            "   15\n"
            "   16\n");
}

TEST(UnifiedLineDiff, ChangesCloseTogetherShareAHunk) {
  // b, c and d are three equal lines, within two contexts, so both changes fall in one hunk.
  EXPECT_EQ(diff("a\nb\nc\nd\ne\n", "A\nb\nc\nd\nE\n"),
            "  --- tests/golden/kiv/k.stdout\n"
            "  +++ observed\n"
            "  @@ -1,5 +1,5 @@\n"
            "  -a\n"
            "  +A\n"
            "   b\n"
            "   c\n"
            "   d\n"
            "  -e\n"
            "  +E\n");
}

TEST(UnifiedLineDiff, EmptySidesAreNumberedAsGnuDiffDoes) {
  // An empty side is numbered by the line before it, 0,0, and a count of one is written alone, as
  // +1.
  EXPECT_EQ(diff("", "x\n"),
            "  --- tests/golden/kiv/k.stdout\n  +++ observed\n  @@ -0,0 +1 @@\n  +x\n");
  EXPECT_EQ(diff("x\ny\n", ""),
            "  --- tests/golden/kiv/k.stdout\n  +++ observed\n  @@ -1,2 +0,0 @@\n  -x\n  -y\n");
}

TEST(UnifiedLineDiff, LineEndingsAndInvisibleBytesAreShownAsTheyAre) {
  struct Row {
    const char* description;
    std::string golden;
    std::string observed;
    std::string hunk;
  };
  const Row rows[] = {
      {"CRLF against LF", "a\r\nb\r\n", "a\nb\n",
       "  @@ -1,2 +1,2 @@\n  -a<CR>\n  -b<CR>\n  +a\n  +b\n"},
      {"a missing final line feed", "a\nb", "a\nb\n",
       "  @@ -1,2 +1,2 @@\n   a\n  -b\n  \\ No newline at end of file\n  +b\n"},
      {"trailing spaces and tabs", "x\nkey value\n", "x\nkey value  \t\n",
       "  @@ -1,2 +1,2 @@\n   x\n  -key value\n  +key value<SP><SP><TAB>\n"},
      {"inner spaces stay, inner tabs show", "a b\n", "a\tb\n",
       "  @@ -1 +1 @@\n  -a b\n  +a<TAB>b\n"},
      {"a lone carriage return", "a\rb\n", "ab\n", "  @@ -1 +1 @@\n  -a<CR>b\n  +ab\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(diff(row.golden, row.observed),
              "  --- tests/golden/kiv/k.stdout\n  +++ observed\n" + row.hunk)
        << row.description;
  }
}

TEST(UnifiedLineDiff, NoLineStartsAtTheMarginSoNoneReadsAsASectionHeader) {
  const std::string text = diff("---- golden_x ----\n", "---- golden_y ----\n");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("  ", 0), 0u) << line;
  }
  // The golden line gains the - prefix and then the indent, so it reads as five dashes after two
  // spaces, never as a header; a line feed in the label indents the label's second line too.
  EXPECT_NE(text.find("\n  ----- golden_x ----\n"), std::string::npos) << text;
  EXPECT_EQ(unified_line_diff("dir\n---- x ----", "a\n", "b\n", {}, "  "),
            "  --- dir\n  ---- x ----\n  +++ observed\n  @@ -1 +1 @@\n  -a\n  +b\n");
}

TEST(UnifiedLineDiff, AHugeMismatchStaysBounded) {
  // Every line differs: far beyond any minimal search, and far beyond what
  // a report should hold.
  std::string golden;
  std::string observed;
  // 200000 lines a side exceed kMaxRegionLines, so no search runs and the whole middle becomes one
  // replacement hunk of 400000 diff lines.
  for (int i = 0; i < 200000; ++i) {
    golden += "line " + std::to_string(i) + "\n";
    observed += "LINE " + std::to_string(i) + "\n";
  }
  const LineDiffLimits limits;
  const std::string text = diff(golden, observed, limits);
  EXPECT_LE(text.size(), limits.max_bytes + 64);
  EXPECT_NE(text.find("  @@ -1,200000 +1,200000 @@\n  -line 0\n  -line 1\n"), std::string::npos)
      << text.substr(0, 200);
  const std::size_t last = text.rfind("  ... ");
  ASSERT_NE(last, std::string::npos);
  // The hunk header and 199 deleted lines fill max_lines of 200, and the remaining 400000 − 199
  // diff lines, that is 400001 − 200, are counted; the closing count line may go past max_bytes,
  // hence the slack of 64.
  EXPECT_EQ(text.substr(last),
            "  ... " + std::to_string(400001 - limits.max_lines) + " more lines\n");
}

TEST(UnifiedLineDiff, ASmallChangeInAHugeInputIsFoundExactly) {
  std::string golden;
  for (int i = 0; i < 300000; ++i)
    golden += std::to_string(i) + "\n";
  std::string observed = golden;
  observed.replace(observed.find("\n150000\n") + 1, 7, "changed\n");
  EXPECT_EQ(diff(golden, observed),
            "  --- tests/golden/kiv/k.stdout\n"
            "  +++ observed\n"
            "  @@ -149998,7 +149998,7 @@\n"
            "   149997\n"
            "   149998\n"
            "   149999\n"
            "  -150000\n"
            "  +changed\n"
            "   150001\n"
            "   150002\n"
            "   150003\n");
}

TEST(UnifiedLineDiff, ALongLineAndAShortBudgetAreCut) {
  const std::string text =
      diff("short\n", std::string(1000, 'x') + "\n", {.max_lines = 2, .max_line_bytes = 10});
  // With max_lines 2 the hunk header and -short use up the budget, so the + line is only counted,
  // in the singular.
  EXPECT_EQ(text,
            "  --- tests/golden/kiv/k.stdout\n"
            "  +++ observed\n"
            "  @@ -1 +1 @@\n"
            "  -short\n"
            "  ... 1 more line\n");
  // Ten of the 25 x bytes fill max_line_bytes 10, leaving 15.
  EXPECT_EQ(diff("a\n", std::string(25, 'x') + "\n", {.max_line_bytes = 10}),
            "  --- tests/golden/kiv/k.stdout\n  +++ observed\n  @@ -1 +1 @@\n  -a\n"
            "  +xxxxxxxxxx<... 15 more bytes>\n");
}

// A cut that would fall inside a UTF-8 sequence comes before it, so that the
// report never shows half a character; a marker is never cut either.
TEST(UnifiedLineDiff, ALongLineIsCutBetweenCharacters) {
  // In the first row the tenth byte is the second byte of é, so the cut falls back to nine x and
  // three bytes remain; in the last row <TAB> takes the shown width from 6 to 11, and the cut,
  // landing on a continuation byte, falls back before the tab, leaving four.
  const std::pair<std::string, std::string> rows[] = {
      {"xxxxxxxxx\xC3\xA9y", "xxxxxxxxx<... 3 more bytes>"},
      {"xxxxxxxx\xF0\x9F\x98\x80y", "xxxxxxxx<... 5 more bytes>"},
      {"xxxxxxxxxx\xC3\xA9", "xxxxxxxxxx<... 2 more bytes>"},
      // A stray continuation byte after a tab: the tab's marker stays whole.
      {"xxxxxx\t\x80\x80\x80", "xxxxxx<... 4 more bytes>"},
  };
  for (const auto& [line, shown] : rows) {
    EXPECT_EQ(
        diff("a\n", line + "\n", {.max_line_bytes = 10}),
        "  --- tests/golden/kiv/k.stdout\n  +++ observed\n  @@ -1 +1 @@\n  -a\n  +" + shown + "\n")
        << line;
  }
}

}  // namespace
}  // namespace support
