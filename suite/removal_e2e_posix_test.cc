// The built suite where the removal of a home runs out of descriptors: every
// home is still removed once the cases have ended, or named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "suite/testing/e2e_fixture.h"
#include "suite/testing/shell_tool-posix.h"

namespace suite::e2e {
namespace {

using RemovalTest = SuiteTest;

TEST_F(RemovalTest, HomesARunOutOfDescriptorsCouldNotRemoveAreRemovedOnceTheCasesEnd) {
  // With every case at once and a limit of 8 descriptors, the removals of
  // some homes cannot open their trees while the other cases hold theirs.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const auto result = platform::run_process(
        {"bash",
         {"-c", "ulimit -n 8 && exec \"$0\" --test-threads " + of_all(0), suite().native()},
         {{"TMPDIR", temp_dir().native()}, {"FIXTURE_LOG", log_dir().native()}}});
    const std::string err = result.stderr_bytes.str();
    // A sanitizer's runtime needs descriptors of its own (UBSan checks a
    // pointer through a pipe), and out of them it reports the suite's code
    // wrongly and ends the run.
    if (err.find("runtime error:") != std::string::npos ||
        err.find("Sanitizer") != std::string::npos) {
      GTEST_SKIP() << "the sanitizer's runtime cannot run out of descriptors: " << err;
    }
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp_dir())) {
      left.push_back(entry.path().string());
      EXPECT_THAT(err, ::testing::HasSubstr(entry.path().string())) << "left silently";
    }
    EXPECT_EQ(left, std::vector<std::string>{}) << err;
    for (const std::string& path : left)
      fs::remove_all(path);
  }
}

}  // namespace
}  // namespace suite::e2e
