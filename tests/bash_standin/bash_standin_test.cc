// The bash stand-in run as the suite runs bash: "-c" and a script, its
// output passed through and its status the program's.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kiv/testing/test_support.h"

namespace kiv::test_support {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// `text` as one bash word, the way a script quotes a path it cannot leave
// bare.
std::string quoted(const std::string& text) {
  // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
  // 'it'\''s'.
  std::string word = "'";
  for (char c : text)
    word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// Runs BASH_STANDIN with these arguments and with the given home, if any.
RunResult bash(Args args, std::optional<fs::path> home = std::nullopt) {
  return run({BASH_STANDIN, std::move(args), std::move(home), "", {}});
}

RunResult bash_c(const std::string& script, std::optional<fs::path> home = std::nullopt) {
  return bash({"-c", script}, std::move(home));
}

// Each awkward argument is quoted into the script and must come back from the fixture as exactly
// one "arg:" line. This shows the child's command line splits back into the same words. The echoed
// text arrives on standard input with its newline.
TEST(BashStandin, PassesArgumentsUnchangedAndFeedsTheLine) {
  const Args awkward = {"plain",
                        "two words",
                        "",
                        "tab\there",
                        "quote\"inside",
                        "\"",
                        "back\\slash",
                        "trailing\\",
                        "\\\\\"",
                        "it's",
                        "semi;colon|pipe",
                        "h\xc3\xa9 \xe5\xae\xb6",
                        "\xf0\x9f\x8f\xa0",
                        "-c",
                        "$HOME"};
  std::string script = "echo 'line of text' | " + quoted(REPORT_FIXTURE);
  std::string expected;
  for (const auto& arg : awkward) {
    script += " " + quoted(arg);
    expected += "arg:" + arg + "\n";
  }
  EXPECT_EQ(bash_c(script), (RunResult{0, expected + "stdin:line of text\n", "fixture ran\n"}));
}

// Each status reaches the fixture as its exit= argument. Above 2^31 the value wraps to a negative
// int, so 2147483648 reads as INT_MIN and 4294967295 as -1, which shows no bit is lost.
TEST(BashStandin, ExitsWithAllThirtyTwoBitsOfTheStatus) {
  struct Case {
    std::string status;
    int exit_code;
  };
  const Case cases[] = {
      {"0", 0},          {"3", 3}, {"255", 255}, {"256", 256}, {"2147483648", -2147483647 - 1},
      {"4294967295", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const RunResult result =
        bash_c("echo 'x' | " + std::string(REPORT_FIXTURE) + " exit=" + c.status);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.out, "arg:exit=" + c.status + "\nstdin:x\n");
  }
}

// setup first creates the recvr perch. A deliver to it then succeeds, and one to an unknown id
// exits 1; the tool path is written bare in one script and quoted in the other.
TEST(BashStandin, RunsTheSuitesScriptsAgainstKiv) {
  TempDir sandbox;
  const fs::path home = sandbox.path() / "qel";
  ASSERT_EQ(run({KIV_PATH, {"setup", "recvr"}, home, "", {}}).exit_code, 0);

  const std::string tool = KIV_PATH;
  EXPECT_EQ(bash_c("echo 'hello world' | " + tool + " deliver recvr senderid", home),
            (RunResult{0, "", "SENT:recvr\n"}));
  EXPECT_EQ(bash_c("echo 'msg' | " + quoted(tool) + " deliver nosuchid fromid", home),
            (RunResult{1, "", "NO_PERCH:nosuchid\n"}));

  // Only the successful deliver left a message, and it holds the sender and the piped line.
  const Args inbox = tree(home / "kivery" / "recvr" / "inbox");
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(read_file(home / "kivery" / "recvr" / "inbox" / inbox[0]),
            "From: senderid\nhello world\n");
}

// Each call falls outside the one supported form: missing or extra arguments, a script file,
// another option, a redirection or an expansion. Each gives status 2 and nothing on standard
// output.
TEST(BashStandin, RefusesWhatItCannotRun) {
  const std::vector<Args> calls = {
      {},
      {"-c"},
      {"script.sh"},
      {"-c", "echo 'a' | prog", "extra"},
      {"-x", "echo 'a' | prog"},
      {"-c", "echo 'a' | prog > out"},
      {"-c", "echo $HOME | prog"},
  };
  for (const auto& args : calls) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const RunResult result = bash(args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("bash: unsupported ")) << result.err;
  }
}

// A program path that names no file gives 127, with bash's own "command not found" wording.
TEST(BashStandin, ReportsAProgramItCannotFind) {
  const RunResult result = bash_c("echo 'a' | C:/no/such/program.exe x");
  EXPECT_EQ(result.exit_code, 127);
  EXPECT_EQ(result.err, "bash: C:/no/such/program.exe: command not found\n");
}

}  // namespace
}  // namespace kiv::test_support
