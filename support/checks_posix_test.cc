/*
 * Checks, on POSIX, which entries check_exists accepts and the exact messages run_checked builds
 * from launch errors.
 */
#include "support/checks.h"
#include "support/testing/failure_of.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string_view>

#include "harness/case.h"
#include "platform/temp_dir.h"

namespace support {
namespace {

namespace fs = std::filesystem;

TEST(CheckExists, AnyEntryPassesAndLinksAreFollowed) {
  const platform::TempDir home = platform::TempDir::create();
  fs::create_directories(home.path() / "d/dir");
  std::ofstream(home.path() / "d/file") << "x";
  fs::create_symlink(home.path() / "d/file", home.path() / "d/link");
  // The target d/none is never created, so following this link finds nothing and the check fails
  // with the exact message.
  fs::create_symlink(home.path() / "d/none", home.path() / "d/dangling");
  for (const auto* present : {"d/dir", "d/file", "d/link"}) {
    EXPECT_EQ(failure_of([&] { check_exists(home.path(), present); }), "") << present;
  }
  EXPECT_EQ(failure_of([&] { check_exists(home.path(), "d/dangling"); }),
            "assertion failed: home.path().join(\"d/dangling\").exists()");
  EXPECT_NE(failure_of([&] { check_exists(home.path(), "d/missing"); }), "");
}

TEST(RunChecked, LaunchErrorsCarryTheLaunchMessageAndTheDiagnosticForm) {
  EXPECT_EQ(failure_of([] {
              // An empty program path fails before any launch and gives the Custom, InvalidInput
              // form.
              run_checked({"", {}, {}}, "failed to run kiv.sh list");
            }),
            "failed to run kiv.sh list: Custom { kind: InvalidInput, message: \"program path "
            "has no file name\" }");
  EXPECT_EQ(failure_of([] {
              // A missing program gives the operating system's code 2 in the Os form.
              run_checked({"/no/such/kiv", {}, {}}, "setup recvr failed");
            }),
            "setup recvr failed: Os { code: 2, kind: NotFound, message: \"No such file or "
            "directory\" }");
  // A run that starts and then exits nonzero is not a launch error, so its result comes back with
  // code 4.
  EXPECT_EQ(run_checked({"/bin/sh", {"-c", "exit 4"}, {}}, "x").exit_code, 4);
}

}  // namespace
}  // namespace support
