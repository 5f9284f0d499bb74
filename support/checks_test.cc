/*
 * Pins the exact failure texts of check_equal, check_bytes_equal and check_contains, and shows how
 * stderr_text's replacements affect a search.
 */
#include "support/checks.h"
#include "support/testing/failure_of.h"

#include <gtest/gtest.h>

#include <string_view>

#include "harness/case.h"

namespace support {
namespace {

TEST(CheckEqual, ReportsMessageThenLeftThenRight) {
  EXPECT_EQ(failure_of([] { check_equal(3, 3, "same"); }), "");
  // -1 is the observed value, so it is labelled left, and 0, the expected value, is labelled
  // right.
  EXPECT_EQ(failure_of([] { check_equal(-1, 0, "exit code mismatch for stop_all"); }),
            "assertion `left == right` failed: exit code mismatch for stop_all\n"
            "  left: -1\n"
            " right: 0");
}

// The three lines of the equality report, nothing more: the readable diff
// goes beside the message (check_stdout), never into it.
TEST(CheckBytesEqual, ShowsTheTwoByteListsInThreeLines) {
  EXPECT_EQ(failure_of([] { check_bytes_equal("", ""); }), "");
  // The carriage return shows as 13, and it is the only difference between the two lists.
  EXPECT_EQ(failure_of([] { check_bytes_equal("a\r\n", "a\n"); }),
            "assertion `left == right` failed\n"
            "  left: [97, 13, 10]\n"
            " right: [97, 10]");
  // An empty expected value still prints its brackets.
  EXPECT_EQ(failure_of([] { check_bytes_equal("ab", ""); }),
            "assertion `left == right` failed\n"
            "  left: [97, 98]\n"
            " right: []");
}

TEST(CheckContains, FindsTheMarkerAnywhereCaseSensitively) {
  const std::string_view failure = "setup stderr should contain 'READY:testid', got: ";
  EXPECT_EQ(failure_of([&] { check_contains("x READY:testidy\n", "READY:testid", failure); }), "");
  // Lowercase "ready" does not match. The failure text is then followed by the whole searched
  // text.
  EXPECT_EQ(
      failure_of([&] { check_contains("ready:testid\nline two\n", "READY:testid", failure); }),
      "setup stderr should contain 'READY:testid', got: ready:testid\nline two\n");
}

TEST(StderrText, ReplacesIllFormedBytesSoAMarkerIsNotFoundAcrossThem) {
  platform::CommandResult run;
  // A lone 0xFF and a 0xC3 lead byte cut off at the end are both ill-formed.
  run.stderr_bytes.append("READY:\xFFtestid\xC3");
  const std::string text = stderr_text(run);
  // Each ill-formed sequence becomes the three bytes of U+FFFD.
  EXPECT_EQ(text, "READY:\xEF\xBF\xBDtestid\xEF\xBF\xBD");
  // The replacement now separates READY: from testid, so the marker is not found.
  EXPECT_NE(failure_of([&] { check_contains(text, "READY:testid", "f, got: "); }), "");
}

}  // namespace
}  // namespace support
