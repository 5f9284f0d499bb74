#include "platform/shell_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(ShellLine, QuotesTheProgramAndEscapesWhatCmdReads) {
  EXPECT_EQ(
      shell_line({}, std::vector<std::string>{"C:\\b\\golden_kiv.exe", "--exact", "golden_setup"}),
      "\"C:\\b\\golden_kiv.exe\" --exact golden_setup");
  EXPECT_EQ(shell_line({{"KIV_BINARY", "C:\\k&d\\%PATH%\\kiv.exe"}},
                       std::vector<std::string>{"C:\\a b\\%x%\\g.exe"}),
            "set KIV_BINARY=C:\\k^&d\\^%PATH^%\\kiv.exe&& \"C:\\a b\\\\\"^%\"x\"^%\"\\g.exe\"");
}

}  // namespace
}  // namespace platform
