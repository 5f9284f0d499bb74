// The cases' checks where POSIX gives the tool more ways to go wrong: a ready
// marker that is a symbolic link, and a tool that dies by a signal.
#include <gtest/gtest.h>

#include "suite/testing/e2e_fixture.h"
#include "suite/testing/shell_tool-posix.h"

namespace suite::e2e {
namespace {

using CasePosixTest = SuiteTest;

TEST_F(CasePosixTest, AReadyMarkerThatIsASymlinkCountsOnlyWhenItLeadsSomewhere) {
  const std::pair<std::string, std::string> rows[] = {
      {"ready setup symlink", ""},
      {"ready setup dangling",
       "assertion failed: home.path().join(\".qel/kivery/testid/ready\").exists()"},
  };
  expect_outcomes("golden_setup", rows);
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(CasePosixTest, AToolKilledByASignalHasExitCodeMinusOne) {
  write_shell_tool(default_tool(), "kill -KILL $$\n");
  write_golden("stop_all.exitcode", "-1\n");
  EXPECT_EQ(run_suite({"--exact", "golden_stop_all"}).status, 0);
}

}  // namespace
}  // namespace suite::e2e
