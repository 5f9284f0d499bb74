// The built suite under wine as a Windows user runs it: the Windows forms of
// paths, exit statuses, program lookup and the environment's names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::Not;

using SpineWindowsTest = SuiteTest;

// A call counts as piped when its recorded command has a deliver subcommand, as in "kiv deliver
// recvr senderid"; the KIV_BINARY test below expects such calls to name the default tool rather
// than the one KIV_BINARY gives.
bool is_piped(const ToolCall& call) {
  return call.command.find(" deliver ") != std::string::npos;
}

// 0xFFFFFFFF is what a tool's `return -1` exits with: a code like any other,
// in every form of the report, and one --bless takes.
TEST_F(SpineWindowsTest, MinusOneIsAnExitCodeThatBlessTakes) {
  // The behaviour makes the default tool's stop calls exit with -1, so golden_stop_all fails with
  // status 101 and prints its record until --bless updates the golden file.
  write_behaviour(default_tool(), {"exit stop -1"});
  const SuiteRun run = run_suite({"--exact", "golden_stop_all"});
  EXPECT_EQ(run.status, 101);
  const std::string record = record_block(run.out, "golden_stop_all", 1);
  EXPECT_EQ(record_field(record, "exit code"), "-1") << record;
  EXPECT_EQ(record_field(record, "ended"), "exited with code -1") << record;
  // The JSON and JUnit forms must carry the same plain exit code, and none of them may use the
  // did-not-exit-normally wording kept for a crash.
  for (const std::string format : {"json", "junit"}) {
    const SuiteRun other = run_suite({"--format", format, "--exact", "golden_stop_all"});
    EXPECT_THAT(other.out, ::testing::HasSubstr("exit code: -1")) << format;
    EXPECT_THAT(other.out, Not(::testing::HasSubstr("did not exit normally"))) << format;
  }
  EXPECT_THAT(run.out, Not(::testing::HasSubstr("did not exit normally")));
  // Blessing writes the observed code as "-1\n"; the plain run after it passes only if that text
  // parses back to the same signed code.
  const SuiteRun blessed = run_suite({"--bless", "--exact", "golden_stop_all"});
  EXPECT_EQ(blessed.status, 0) << blessed.out;
  EXPECT_EQ(platform::read_file(golden_dir() / "stop_all.exitcode"), "-1\n");
  EXPECT_EQ(run_suite({"--exact", "golden_stop_all"}).status, 0);
}

TEST_F(SpineWindowsTest, ARecordGivesTheVariablesAndTheCommandLineAndNoScript) {
  write_behaviour(default_tool(), {"exit setup 3"});
  const SuiteRun run = run_suite({"--exact", "golden_setup"});
  EXPECT_EQ(run.status, 101);
  const std::string record = record_block(run.out, "golden_setup", 1);
  // The command line quotes the tool's native path and appends the case's arguments unquoted.
  EXPECT_EQ(record_field(record, "command line"),
            "\"" + platform::path_to_utf8(default_tool()) + "\" setup testid")
      << record;
  // HOME comes first in the environment section with the same value as the record's home field,
  // and USERPROFILE follows directly after it.
  EXPECT_THAT(record, ::testing::HasSubstr("\nenvironment:\n  HOME=" +
                                           record_field(record, "home") + "\n  USERPROFILE="));
  EXPECT_THAT(record, Not(::testing::HasSubstr("paste into sh")));
}

TEST_F(SpineWindowsTest, ACrashStatusIsNamedInEveryReport) {
  // 0xC0000005 is 3221225477, and read as a signed 32-bit value it is 3221225477 - 4294967296 =
  // -1073741819, the left side of the mismatch against the golden 0.
  write_behaviour(default_tool(), {"exit setup 0xC0000005"});
  const fs::path junit = scratch() / "report.xml";
  const SuiteRun text =
      run_suite({"--exact", "golden_setup", "--junit", platform::path_to_utf8(junit)});
  EXPECT_EQ(text.status, 101);
  // The equality report keeps the signed status; the record names it.
  EXPECT_EQ(failure_block(text.out, "golden_setup"),
            exit_code_mismatch("setup", "-1073741819", "0"));
  // The text record, the JUnit file and the JSON output (where newlines appear escaped as \n) all
  // carry this same ended line.
  const std::string ended = "ended: exited with status 0xC0000005 (STATUS_ACCESS_VIOLATION)";
  EXPECT_THAT(record_block(text.out, "golden_setup", 1), ::testing::HasSubstr("\n" + ended + "\n"));
  EXPECT_THAT(platform::read_file(junit), ::testing::HasSubstr("\n" + ended + "\n"));
  const SuiteRun json = run_suite({"--exact", "golden_setup", "--format", "json"});
  EXPECT_THAT(json.out, ::testing::HasSubstr("\\n" + ended + "\\n"));
}

TEST_F(SpineWindowsTest, InheritedVariablesInAnotherSpellingAreReplacedOrUsed) {
  // The suite inherits "home", "Kiv" and "Path": the first two give way to
  // the block's HOME and KIV; "Path" is where bash is found.
  const SuiteRun run =
      run_suite({}, {{"home", "Z:\\stale\\home"}, {"Kiv", "stale"}, {"Path", suite_path()}});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const auto calls = tool_calls();
  // One recorded call for each call in every case's expected list, so no case skipped or repeated
  // a launch.
  ASSERT_EQ(calls.size(), every_call("kiv", "kiv").size());
  for (const auto& call : calls) {
    SCOPED_TRACE(call.command);
    std::vector<std::string> names;
    // Sorting the names keeps the check independent of the block's order; exactly six names may
    // appear, with "Path" in its inherited spelling and no lowercase "home" or "Kiv" beside HOME
    // and KIV.
    for (const auto& entry : call.env)
      names.emplace_back(platform::env_entry_name(entry));
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("HOME", "KIV", "LIVE", "Path", "QEL_HOME", "USERPROFILE"));
    EXPECT_THAT(call.values("HOME"), Not(ElementsAre("Z:\\stale\\home")));
    EXPECT_THAT(call.values("KIV"), Not(ElementsAre("stale")));
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(SpineWindowsTest, ExitCodesAreThe32BitStatusReadAsSigned) {
  struct Row {
    std::string behaviour;
    std::string stop_all_golden;
    std::vector<std::pair<std::string, std::string>> failures;
    std::vector<std::string> passes;
  };
  // 0x80000000 reads as -2147483648 and 0xFFFFFFFF as -1, while 0x7FFFFFFF stays 2147483647; the
  // first two rows rewrite stop_all's golden file to the signed value so that golden_stop_all
  // passes.
  const Row rows[] = {
      {"exit * 0x80000000",
       "-2147483648\n",
       {{"golden_session_resume_empty",
         exit_code_mismatch("session_resume_empty", "-2147483648", "0")},
        {"golden_setup", exit_code_mismatch("setup", "-2147483648", "0")},
        {"golden_unknown_cmd", exit_code_mismatch("unknown_cmd", "-2147483648", "2")}},
       {"golden_stop_all"}},
      {"exit * 0xFFFFFFFF",
       "-1\n",
       {{"golden_cleanup_session_empty", exit_code_mismatch("cleanup_session_empty", "-1", "0")},
        {"golden_list_empty", exit_code_mismatch("list_empty", "-1", "0")},
        {"golden_stop_nonexistent", exit_code_mismatch("stop_nonexistent", "-1", "0")}},
       {"golden_stop_all"}},
      // golden_deliver ignores its stop's status.
      {"exit stop 0x7FFFFFFF",
       "0\n",
       {{"golden_stop_all", exit_code_mismatch("stop_all", "2147483647", "0")},
        {"golden_stop_nonexistent", exit_code_mismatch("stop_nonexistent", "2147483647", "0")}},
       {"golden_deliver", "golden_setup", "golden_unknown_cmd"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.behaviour);
    write_behaviour(default_tool(), {row.behaviour});
    // Each row rewrites the golden file, so a value left by the previous row cannot carry over.
    write_golden("stop_all.exitcode", row.stop_all_golden);
    const SuiteRun run = run_suite({"--test-threads", "4"});
    EXPECT_EQ(run.status, 101);
    for (const auto& [name, message] : row.failures)
      EXPECT_EQ(failure_block(run.out, name), message);
    for (const auto& name : row.passes)
      EXPECT_TRUE(reported(run.out, name, "ok")) << name << "\n" << run.out;
    EXPECT_TRUE(temp_dir_is_empty());
  }
}

TEST_F(SpineWindowsTest, KivBinaryRunsThePathOrNameAsLookedUpAndNamesItAsGiven) {
  const fs::path other = install_tool(scratch() / "other.exe");
  const fs::path bare_dir = scratch() / "bare";
  install_tool(bare_dir / "otherkiv.exe");
  struct Row {
    std::string kiv_binary;
    std::string tag;
    bool bare_dir_on_path;
  };
  // replace_extension() with no argument drops ".exe", so this is the same file named without its
  // extension, which lookup must still find.
  const std::string without_exe = platform::path_to_utf8(fs::path(other).replace_extension());
  const Row rows[] = {
      // other.exe runs; KIV and LIVE carry the path as given.
      {without_exe, "other", false},
      {platform::path_display_generic(fs::path(other).replace_extension()), "other", false},
      {platform::path_to_utf8(other), "other", false},
      // A bare name is looked up like bash, in the PATH the child gets.
      {"otherkiv", "otherkiv", true},
      {"otherkiv.exe", "otherkiv", true},
  };
  const std::string tool = platform::path_display_generic(default_tool());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kiv_binary);
    clear_tool_calls();
    platform::EnvOverrides env = {{"KIV_BINARY", row.kiv_binary}};
    // The bare directory is put before the suite's PATH, joined with the Windows separator ';', so
    // the bare name is found there.
    if (row.bare_dir_on_path)
      env.emplace_back("PATH", platform::path_to_utf8(bare_dir) + ";" + suite_path());
    const SuiteRun run = run_suite({}, env);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The piped form runs the default tool whatever KIV_BINARY says.
    EXPECT_EQ(sorted_tool_commands(), every_call(row.tag, "kiv"));
    // KIV and LIVE carry the value as given but with every backslash turned into a forward slash.
    std::string named = row.kiv_binary;
    std::replace(named.begin(), named.end(), '\\', '/');
    for (const auto& call : tool_calls()) {
      SCOPED_TRACE(call.command);
      const std::string expected = is_piped(call) ? tool : named;
      EXPECT_THAT(call.values("KIV"), ElementsAre(expected));
      EXPECT_THAT(call.values("LIVE"), ElementsAre(expected + " live"));
    }
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(SpineWindowsTest, ABatchFileAsKivBinaryIsALaunchFailureWhateverItsDirectory) {
  // cmd.exe would read these directories' names as its own syntax.
  for (const char* name : {"k&dir", "k%PATH%dir", "k^dir", "k,dir"}) {
    const fs::path dir = scratch() / name;
    fs::create_directories(dir);
    const fs::path batch = dir / "kiv.bat";
    platform::write_file(batch, "@exit /b 0\r\n");
    const SuiteRun run =
        run_suite({"--exact", "golden_stop_all"}, {{"KIV_BINARY", platform::path_to_utf8(batch)}});
    EXPECT_EQ(run.status, 101) << name;
    // The diagnostic writes each backslash of the path as two, and the text
    // report doubles the first of such a pair, which would read as an escape.
    std::string shown;
    // Each backslash becomes three: the diagnostic writes it as two, and the text report doubles
    // the first of those, so "Z:\a" shows as "Z:\\\a".
    for (const char c : platform::path_to_utf8(batch))
      shown += c == '\\' ? std::string("\\\\\\") : std::string(1, c);
    EXPECT_EQ(failure_block(run.out, "golden_stop_all"),
              "failed to run kiv.sh stop --all: Custom { kind: InvalidInput, message: \"a batch "
              "file cannot be run: cmd.exe would reinterpret its path and arguments; give an "
              "executable (.exe) instead\", path: \"" +
                  shown + "\" }")
        << name;
  }
  // None of the runs above may leave a private home or other entry behind in the temp directory.
  EXPECT_TRUE(temp_dir_is_empty());
}

}  // namespace
}  // namespace suite::e2e
