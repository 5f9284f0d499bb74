#include "platform/shell_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/temp_dir.h"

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

// A program found on PATH whose name reads as an assignment is still the
// program sh runs, after the variables, and not one more variable.
TEST(ShellLine, AProgramNamedLikeAnAssignmentIsRunAsTheProgram) {
  const TempDir bin = TempDir::create();
  const std::filesystem::path program = bin.path() / "GOLDEN=kiv";
  write_file(program, "#!/bin/sh\nprintf '[%s]' \"$0\" \"$@\" \"$KIV_BINARY\"\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const std::string line =
      shell_line({{"KIV_BINARY", "k"}}, std::vector<std::string>{"GOLDEN=kiv", "--exact", "a"});
  const CommandResult run =
      run_process({"sh", {"-c", line}, {{"PATH", bin.path().native() + ":/usr/bin:/bin"}}});
  EXPECT_EQ(run.exit_code, 0) << line << "\n" << run.stderr_bytes.view();
  EXPECT_EQ(run.stdout_bytes.str(), "[" + program.native() + "][--exact][a][k]") << line;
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
