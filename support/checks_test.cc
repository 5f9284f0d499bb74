#include "support/checks.h"
#include "support/testing/failure_of.h"

#include <gtest/gtest.h>

#include <string_view>

#include "harness/case.h"

namespace support {
namespace {

TEST(CheckEqual, ReportsMessageThenLeftThenRight) {
  EXPECT_EQ(failure_of([] { check_equal(3, 3, "same"); }), "");
  EXPECT_EQ(failure_of([] { check_equal(-1, 0, "exit code mismatch for stop_all"); }),
            "assertion `left == right` failed: exit code mismatch for stop_all\n"
            "  left: -1\n"
            " right: 0");
}

TEST(CheckBytesEqual, ShowsByteListsAndWhereTheyFirstDiffer) {
  EXPECT_EQ(failure_of([] { check_bytes_equal("", ""); }), "");
  EXPECT_EQ(failure_of([] { check_bytes_equal("a\r\n", "a\n"); }),
            "assertion `left == right` failed\n"
            "  left: [97, 13, 10]\n"
            " right: [97, 10]\n"
            "  diff: first difference at byte 1: left \"a\\r\\n\", right \"a\\n\"");
  EXPECT_EQ(failure_of([] { check_bytes_equal("ab", ""); }),
            "assertion `left == right` failed\n"
            "  left: [97, 98]\n"
            " right: []\n"
            "  diff: right is a prefix of left, which goes on at byte 0: left \"ab\", right \"\"");
  const std::string long_left(100, 'x');
  const std::string long_right = std::string(50, 'x') + "\xFF" + std::string(49, 'x');
  const std::string message = failure_of([&] { check_bytes_equal(long_left, long_right); });
  EXPECT_NE(message.find("first difference at byte 50: left ...\"" + std::string(48, 'x') +
                         "\"..., right ...\"" + std::string(16, 'x') + "\\xff" +
                         std::string(31, 'x') + "\"..."),
            std::string::npos)
      << message;
}

TEST(CheckContains, FindsTheMarkerAnywhereCaseSensitively) {
  const std::string_view failure = "setup stderr should contain 'READY:testid', got: ";
  EXPECT_EQ(failure_of([&] { check_contains("x READY:testidy\n", "READY:testid", failure); }), "");
  EXPECT_EQ(
      failure_of([&] { check_contains("ready:testid\nline two\n", "READY:testid", failure); }),
      "setup stderr should contain 'READY:testid', got: ready:testid\nline two\n");
}

TEST(StderrText, ReplacesIllFormedBytesSoAMarkerIsNotFoundAcrossThem) {
  platform::CommandResult run;
  run.stderr_bytes.append("READY:\xFFtestid\xC3");
  const std::string text = stderr_text(run);
  EXPECT_EQ(text, "READY:\xEF\xBF\xBDtestid\xEF\xBF\xBD");
  EXPECT_NE(failure_of([&] { check_contains(text, "READY:testid", "f, got: "); }), "");
}

}  // namespace
}  // namespace support
