/*
 * Checks that asking for a missing golden stdout file fails the case, naming its whole path under
 * SUPPORT_TEST_ROOT and the C library's error text with its os error number.
 */
#include <gtest/gtest.h>

#include "harness/case.h"
#include "support/golden.h"

namespace support {
namespace {

TEST(GoldenFilesPosix, AMissingFileIsReportedInTheCLibrarysWords) {
  try {
    expected_stdout("no_such_key_anywhere");
    FAIL();
  } catch (const harness::CaseFailure& failure) {
    EXPECT_EQ(failure.message(), "Failed to read " SUPPORT_TEST_ROOT
                                 "/tests/golden/kiv/no_such_key_anywhere.stdout: No such file or "
                                 "directory (os error 2)");
  }
}

}  // namespace
}  // namespace support
