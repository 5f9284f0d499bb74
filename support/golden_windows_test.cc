/*
 * On Windows, checks that the root part of the golden directory's path text turns to backslashes
 * while the relative tail keeps its forward slashes. It also checks that a missing standard-output
 * file's failure names that mixed path, with a backslash before the file name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "harness/case.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "support/golden.h"

namespace support {
namespace {

TEST(GoldenFilesWindows, PathsKeepTheirForwardSlashesThenABackslashAndTheName) {
  std::string root = SUPPORT_TEST_ROOT;
  // The expected text gets backslashes in the root part only, so the test also pins the tail's
  // forward slashes.
  std::replace(root.begin(), root.end(), '/', '\\');
  EXPECT_EQ(platform::path_to_utf8(golden_dir()), root + "\\tests/golden/kiv");

  // With the directory present, the read fails on the file itself.
  platform::create_directories(golden_dir());
  try {
    expected_stdout("no_such_key_anywhere");
    ADD_FAILURE() << "read a missing file";
  } catch (const harness::CaseFailure& failure) {
    EXPECT_EQ(failure.message(), "Failed to read " + root +
                                     "\\tests/golden/kiv\\no_such_key_anywhere.stdout: " +
                                     platform::os_error_message(2) + " (os error 2)");
  }
  std::filesystem::remove_all(golden_dir());
}

}  // namespace
}  // namespace support
