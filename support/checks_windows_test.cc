/*
 * Checks, on Windows, that check_exists works with either path separator, and checks the exact
 * messages run_checked builds from launch errors.
 */
#include <gtest/gtest.h>

#include "harness/case.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/temp_dir.h"
#include "platform/utf8.h"
#include "support/checks.h"
#include "support/testing/failure_of.h"

namespace support {
namespace {

TEST(CheckExistsWindows, AnyEntryPassesWhicheverSeparatorJoinsIt) {
  const platform::TempDir home = platform::TempDir::create();
  // Entries are made with backslashes and then looked up with either separator, so both forms must
  // reach the same entry.
  platform::create_directories(home.path() / "d\\dir");
  platform::write_file(home.path() / "d\\file", "x");
  for (const auto* present : {"d/dir", "d\\file", "d/file"}) {
    EXPECT_EQ(failure_of([&] { check_exists(home.path(), present); }), "") << present;
  }
  EXPECT_EQ(failure_of([&] { check_exists(home.path(), "d/missing"); }),
            "assertion failed: home.path().join(\"d/missing\").exists()");
}

TEST(RunCheckedWindows, LaunchErrorsCarryTheSystemsCodeAndMessage) {
  EXPECT_EQ(failure_of([] {
              run_checked({"", {}, {}}, "failed to run kiv.sh list");
            }),
            "failed to run kiv.sh list: Custom { kind: InvalidInput, message: \"program path "
            "has no file name\" }");
  const platform::TempDir dir = platform::TempDir::create();
  // kiv.exe has never been created in this fresh temporary directory.
  const std::string missing = platform::path_to_utf8(dir.path()) + "\\kiv.exe";
  // Only the wording for code 2 comes from the system, escaped for display. The frame around it
  // matches the POSIX form.
  EXPECT_EQ(failure_of([&] {
              run_checked({missing, {}, {}}, "setup recvr failed");
            }),
            "setup recvr failed: Os { code: 2, kind: NotFound, message: \"" +
                platform::utf8::escape_for_display(platform::os_error_message(2)) + "\" }");
  // cmd /c exit 4 starts and then exits nonzero, so run_checked returns its result rather than
  // failing.
  EXPECT_EQ(run_checked({"cmd", {"/c", "exit 4"}, {}}, "x").exit_code, 4);
}

}  // namespace
}  // namespace support
