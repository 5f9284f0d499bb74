#include "platform/shell_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace platform {
namespace {

// The line as a user pastes it: sh reads it, and the program sees exactly
// the words and the value it was built from.
TEST(ShellLine, ShReadsBackEveryWordAndValueAsTheyWere) {
  const std::vector<std::string> texts = {"plain",       "two words",  "it's",  "$HOME `id` $(id)",
                                          "back\\slash", "line\nfeed", "*?[a]", "",
                                          "&;|<>"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::vector<std::string> words = {"printf", "[%s]", "--exact", text};
    const std::string line =
        shell_line({{"KIV_BINARY", text}}, words) + "; printf '{%s}' \"$KIV_BINARY\"";
    // The variable is set for the command alone, so the shell's own copy
    // stays unset.
    const CommandResult run = run_process({"sh", {"-c", line}, {}});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.stdout_bytes.str(), "[--exact][" + text + "]{}");
    const std::string env_line =
        shell_line({{"KIV_BINARY", text}},
                   std::vector<std::string>{"sh", "-c", "printf '%s' \"$KIV_BINARY\""});
    EXPECT_EQ(run_process({"sh", {"-c", env_line}, {}}).stdout_bytes.str(), text);
  }
}

TEST(ShellLine, LeavesPlainWordsUnquoted) {
  EXPECT_EQ(
      shell_line({}, std::vector<std::string>{"./build/golden_kiv", "--exact", "golden_setup"}),
      "./build/golden_kiv --exact golden_setup");
  EXPECT_EQ(shell_line({{"KIV_BINARY", "/opt/my kiv"}}, std::vector<std::string>{"a"}),
            "KIV_BINARY='/opt/my kiv' a");
}

}  // namespace
}  // namespace platform
