// The built suite under wine as a Windows user runs it: against the stand-in
// tool, and against fixture tools that break one check at a time, with the
// Windows forms of paths, exit statuses, program lookup and environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/testing/temp_name.h"
#include "suite/testing/e2e_fixture-windows.h"

namespace suite::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

using WindowsE2eTest = WindowsSuiteTest;

// Builds the exact text an exit-code mismatch reports, with the observed code as left and the
// golden one as right; mismatch("setup", "3", "0") ends in "for setup\n  left: 3\n right: 0".
std::string mismatch(const std::string& key, const std::string& left, const std::string& right) {
  return "assertion `left == right` failed: exit code mismatch for " + key + "\n  left: " + left +
         "\n right: " + right;
}

// The eleven calls the nine cases make, ordered, by the copy named `tag`.
std::vector<std::string> every_call(const std::string& direct, const std::string& piped) {
  // The direct form shows as `direct` and the two deliver calls as `piped`, so one list covers
  // runs where KIV_BINARY renames only the direct form.
  std::vector<std::string> calls = {
      direct + " cleanup-session",
      direct + " foobar",
      direct + " list",
      direct + " session-resume",
      direct + " setup recvr",
      direct + " setup testid",
      direct + " stop --all",
      direct + " stop nosuchid",
      direct + " stop recvr",
      piped + " deliver nosuchid fromid",
      piped + " deliver recvr senderid",
  };
  // Byte-order sort: with direct "other" and piped "kiv", the two "kiv deliver" entries come
  // first, because 'k' sorts before 'o'.
  std::sort(calls.begin(), calls.end());
  return calls;
}

bool is_piped(const ToolCall& call) {
  // The spaces on both sides keep the match to the deliver subcommand; in every_call only the two
  // deliver calls contain it.
  return call.command.find(" deliver ") != std::string::npos;
}

TEST_F(WindowsE2eTest, TheBuiltSuitePassesEveryCaseAgainstTheStandInTool) {
  // golden_kiv.exe as the build made it: its root is the source tree as wine
  // sees it, its tool the stand-in built under that root.
  const SuiteRun run = run_suite_at(platform::path_from_utf8(BUILT_SUITE), {});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // Each name in kCaseNames must be reported ok, not just the total below.
  for (const auto& name : kCaseNames)
    EXPECT_TRUE(reported(run.out, name, "ok")) << name << "\n" << run.out;
  EXPECT_THAT(
      run.out,
      HasSubstr("test result: ok. 9 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out;"));
  // A pipe gets no colour codes, and UTF-8 with bare line feeds.
  EXPECT_THAT(run.out, Not(HasSubstr("\x1b[")));
  EXPECT_THAT(run.out, Not(HasSubstr("\r\n")));
  // Every private home this run created under temp_dir() must be gone by the end.
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(WindowsE2eTest, TheToolGetsAPrivateHomeInTmpAndTheEnvironmentBlock) {
  // With nine test threads the nine cases can all run at once; each call below must still carry a
  // single HOME of its own.
  const SuiteRun run = run_suite({"--test-threads", "9"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const auto calls = tool_calls();
  // Both forms appear as plain "kiv" here, so every_call gets the same name twice.
  EXPECT_EQ(tool_commands(), every_call("kiv", "kiv"));

  // Backslashes in the homes, forward slashes in what names the tool.
  const std::string tool = platform::path_display_generic(default_tool());
  // The generic display form uses forward slashes, so a backslash here would mean the tool's name
  // was passed in native form.
  EXPECT_THAT(tool, Not(HasSubstr("\\")));
  for (const auto& call : calls) {
    SCOPED_TRACE(call.command);
    const auto home = call.values("HOME");
    // Asserting rather than expecting stops this call's checks when HOME is missing or repeated,
    // since home[0] is read next.
    ASSERT_EQ(home.size(), 1u);
    const fs::path home_path = platform::path_from_utf8(home[0]);
    EXPECT_EQ(home_path.parent_path(), temp_dir());
    // The home's last component must have the name form platform::is_temp_dir_name accepts, and
    // its parent must be temp_dir() itself.
    EXPECT_TRUE(platform::is_temp_dir_name(platform::path_to_utf8(home_path.filename())));
    EXPECT_THAT(call.values("USERPROFILE"), ElementsAre(home[0]));
    // QEL_HOME joins HOME and ".qel" with a backslash: a home of Z:\tmp\h1 gives Z:\tmp\h1\.qel.
    EXPECT_THAT(call.values("QEL_HOME"), ElementsAre(home[0] + "\\.qel"));
    EXPECT_THAT(call.values("KIV"), ElementsAre(tool));
    EXPECT_THAT(call.values("LIVE"), ElementsAre(tool + " live"));
    // The child's PATH is exactly path_with_bash(), with no other entries.
    EXPECT_THAT(call.values("PATH"), ElementsAre(path_with_bash()));
    // The settings text is compact JSON repeating the same KIV and LIVE values under "env", with
    // an empty "hooks" object.
    EXPECT_EQ(call.settings,
              R"({"env":{"KIV":")" + tool + R"(","LIVE":")" + tool + R"( live"},"hooks":{}})");
  }
  // The direct form's standard input is closed at once; the piped form's
  // carries the script's line, through the shell.
  for (const auto& call : calls) {
    // The expected texts end in a backslash followed by n, not a line feed; every command other
    // than the two deliver calls must see empty input.
    const std::string expected = call.command == "kiv deliver recvr senderid"    ? "hello world\\n"
                                 : call.command == "kiv deliver nosuchid fromid" ? "msg\\n"
                                                                                 : "";
    EXPECT_EQ(call.input, expected) << call.command;
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(WindowsE2eTest, InheritedVariablesInAnotherSpellingAreReplacedOrUsed) {
  // The suite inherits "home", "Kiv" and "Path": the first two give way to
  // the block's HOME and KIV; "Path" is where bash is found.
  const SuiteRun run =
      run_suite({}, {{"home", "Z:\\stale\\home"}, {"Kiv", "stale"}, {"Path", path_with_bash()}});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const auto calls = tool_calls();
  // Eleven is the number of calls every_call lists, so no case ran a command twice or skipped one.
  ASSERT_EQ(calls.size(), 11u);
  for (const auto& call : calls) {
    SCOPED_TRACE(call.command);
    std::vector<std::string> names;
    for (const auto& entry : call.env)
      names.push_back(entry.substr(0, entry.find('=', 1)));
    std::sort(names.begin(), names.end());
    // The sorted names must be exactly these six: "Path" keeps its inherited spelling and sorts
    // between LIVE and QEL_HOME, while "home" and "Kiv" appear only as HOME and KIV.
    EXPECT_THAT(names, ElementsAre("HOME", "KIV", "LIVE", "Path", "QEL_HOME", "USERPROFILE"));
    // The inherited stale values must not reach the tool under the replaced names.
    EXPECT_THAT(call.values("HOME"), Not(ElementsAre("Z:\\stale\\home")));
    EXPECT_THAT(call.values("KIV"), Not(ElementsAre("stale")));
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(WindowsE2eTest, ExitCodesAreThe32BitStatusReadAsSigned) {
  struct Row {
    std::string behaviour;
    std::string stop_all_golden;
    std::vector<std::pair<std::string, std::string>> failures;
    std::vector<std::string> passes;
  };
  // Read as signed 32-bit, 0x80000000 is -2147483648 and 0xFFFFFFFF is -1, while 0x7FFFFFFF stays
  // 2147483647; stop_all's golden follows the first two rows so golden_stop_all passes, and
  // unknown_cmd's golden code is 2.
  const Row rows[] = {
      {"exit * 0x80000000",
       "-2147483648\n",
       {{"golden_session_resume_empty", mismatch("session_resume_empty", "-2147483648", "0")},
        {"golden_setup", mismatch("setup", "-2147483648", "0")},
        {"golden_unknown_cmd", mismatch("unknown_cmd", "-2147483648", "2")}},
       {"golden_stop_all"}},
      {"exit * 0xFFFFFFFF",
       "-1\n",
       {{"golden_cleanup_session_empty", mismatch("cleanup_session_empty", "-1", "0")},
        {"golden_list_empty", mismatch("list_empty", "-1", "0")},
        {"golden_stop_nonexistent", mismatch("stop_nonexistent", "-1", "0")}},
       {"golden_stop_all"}},
      // golden_deliver ignores its stop's status.
      {"exit stop 0x7FFFFFFF",
       "0\n",
       {{"golden_stop_all", mismatch("stop_all", "2147483647", "0")},
        {"golden_stop_nonexistent", mismatch("stop_nonexistent", "2147483647", "0")}},
       {"golden_deliver", "golden_setup", "golden_unknown_cmd"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.behaviour);
    // "exit *" makes every command exit with the value, while "exit stop" changes only the stop
    // commands, which is why setup and unknown_cmd pass in the last row.
    write_behaviour(default_tool(), {row.behaviour});
    write_golden("stop_all.exitcode", row.stop_all_golden);
    // Four threads run several cases at once; the failures and passes are checked per case, so
    // their order does not matter.
    const SuiteRun run = run_suite({"--test-threads", "4"});
    // 101 is the suite's status whenever any case failed.
    EXPECT_EQ(run.status, 101);
    for (const auto& [name, message] : row.failures)
      EXPECT_EQ(failure_block(run.out, name), message);
    for (const auto& name : row.passes)
      EXPECT_TRUE(reported(run.out, name, "ok")) << name << "\n" << run.out;
    // The temp directory is checked after each row, so homes left by one broken exit code cannot
    // hide behind the next row.
    EXPECT_TRUE(temp_dir_is_empty());
  }
}

TEST_F(WindowsE2eTest, WrongMarkersFailEachCaseWithItsTextAndTheWholeStandardError) {
  std::vector<std::string> behaviour;
  for (const char* command : {"setup", "deliver", "list", "stop", "foobar"})
    behaviour.push_back(std::string("stderr ") + command + " wrong marker for " + command +
                        "\\n\\nsecond line\\n");
  // Each of the five subcommands writes a wrong first line, a blank line and a second line to
  // standard error.
  write_behaviour(default_tool(), behaviour);
  const SuiteRun run = run_suite({});
  // Standard error is shown whole in each failure, blank line included, with only the last line
  // feed gone.
  EXPECT_EQ(run.status, 101);
  // Binary output: the text arrives with its line feeds as written.
  const auto got = [](const std::string& command) {
    return "wrong marker for " + command + "\n\nsecond line";
  };
  const std::pair<std::string, std::string> rows[] = {
      {"golden_deliver", "deliver stderr should contain 'SENT:recvr', got: " + got("deliver")},
      {"golden_deliver_no_target",
       "deliver_no_target stderr should contain 'NO_PERCH:nosuchid', got: " + got("deliver")},
      {"golden_list_empty",
       "list_empty stderr should contain the LIST-05 hint, got: " + got("list")},
      {"golden_setup", "setup stderr should contain 'READY:testid', got: " + got("setup")},
      {"golden_stop_nonexistent",
       "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: " + got("stop")},
      // "foobar" is in the text; "Usage:" is not.
      {"golden_unknown_cmd", "unknown_cmd stderr should contain 'Usage:', got: " + got("foobar")},
  };
  for (const auto& [name, message] : rows)
    EXPECT_EQ(failure_block(run.out, name), message);
  // Nine cases less the six rows above leaves the three cases with no marker check, which pass.
  EXPECT_THAT(run.out, HasSubstr("3 passed; 6 failed"));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(WindowsE2eTest, SetupNeedsTheReadyMarkerUnderQelHome) {
  const std::pair<std::string, std::string> rows[] = {
      {"ready setup none",
       "assertion failed: home.path().join(\".qel/kivery/testid/ready\").exists()"},
      {"ready setup dir", ""},
  };
  // Each row runs golden_setup alone, so its failure block and status reflect only the ready
  // marker.
  for (const auto& [behaviour, failure] : rows) {
    write_behaviour(default_tool(), {behaviour});
    const SuiteRun run = run_suite({"--exact", "golden_setup"});
    EXPECT_EQ(failure_block(run.out, "golden_setup"), failure) << behaviour;
    // An empty failure string means the case must pass with status 0; otherwise it must fail with
    // 101.
    EXPECT_EQ(run.status, failure.empty() ? 0 : 101) << behaviour;
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(WindowsE2eTest, ListOutputIsComparedByteForByteWithNoLineEndTranslation) {
  // The golden output is "x" and one line feed in every row, so only the tool's bytes vary.
  write_golden("list_empty.stdout", "x\n");
  const std::pair<std::string, std::string> rows[] = {
      {"stdout list x\\n", ""},
      {"stdout list x\\r\\n",
       "assertion `left == right` failed\n  left: [120, 13, 10]\n right: [120, 10]\n"},
      {"", "assertion `left == right` failed\n  left: []\n right: [120, 10]\n"},
  };
  for (const auto& [behaviour, failure] : rows) {
    write_behaviour(default_tool(), behaviour.empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{behaviour});
    const SuiteRun run = run_suite({"--exact", "golden_list_empty"});
    const std::string block = failure_block(run.out, "golden_list_empty");
    // starts_with allows further text after the byte lists, as the block may continue past them.
    EXPECT_TRUE(block.starts_with(failure)) << behaviour << "\n" << block;
    // starts_with("") is always true, so this line is what makes the passing row require an empty
    // block and the failing rows a non-empty one.
    EXPECT_EQ(block.empty(), failure.empty()) << behaviour << "\n" << block;
    EXPECT_EQ(run.status, failure.empty() ? 0 : 101) << behaviour;
  }
}

TEST_F(WindowsE2eTest, KivBinaryRunsThePathOrNameAsLookedUpAndNamesItAsGiven) {
  // A fixture tool at a full path under scratch(), used in the first three rows.
  const fs::path other = install_fixture_tool(scratch() / "other.exe");
  const fs::path bare_dir = scratch() / "bare";
  // A second fixture tool in a directory that is on the child's PATH only in rows that ask for it.
  install_fixture_tool(bare_dir / "otherkiv.exe");
  struct Row {
    std::string kiv_binary;
    std::string tag;
    bool bare_dir_on_path;
  };
  // The native path with ".exe" removed, so the suite must add the extension when it looks the
  // program up.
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
    if (row.bare_dir_on_path)
      env.emplace_back("PATH", platform::path_to_utf8(bare_dir) + ";" + path_with_bash());
    const SuiteRun run = run_suite({}, env);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The piped form runs the default tool whatever KIV_BINARY says.
    EXPECT_EQ(tool_commands(), every_call(row.tag, "kiv"));
    std::string named = row.kiv_binary;
    // KIV and LIVE carry KIV_BINARY as given with backslashes turned to forward slashes:
    // C:\s\other becomes C:/s/other.
    std::replace(named.begin(), named.end(), '\\', '/');
    for (const auto& call : tool_calls()) {
      SCOPED_TRACE(call.command);
      // Piped calls always name the default tool; only direct calls carry KIV_BINARY.
      const std::string expected = is_piped(call) ? tool : named;
      EXPECT_THAT(call.values("KIV"), ElementsAre(expected));
      EXPECT_THAT(call.values("LIVE"), ElementsAre(expected + " live"));
    }
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(WindowsE2eTest, AKivBinaryWithNoFileNameFailsEveryDirectLaunch) {
  // Both spellings in the loop below must yield this same InvalidInput error.
  const std::string error =
      ": Custom { kind: InvalidInput, message: \"program path has no file name\" }";
  const std::pair<std::string, std::string> rows[] = {
      {"golden_cleanup_session_empty", "failed to run kiv.sh cleanup-session"},
      {"golden_deliver", "setup recvr failed"},
      {"golden_list_empty", "failed to run kiv.sh list"},
      {"golden_session_resume_empty", "failed to run kiv.sh session-resume"},
      {"golden_setup", "failed to run kiv.sh setup testid"},
      {"golden_stop_all", "failed to run kiv.sh stop --all"},
      {"golden_stop_nonexistent", "failed to run kiv.sh stop nosuchid"},
      {"golden_unknown_cmd", "failed to run kiv.sh foobar"},
  };
  // A directory path ending in a backslash has an empty file name, as does the empty string.
  const std::string dir_with_separator = platform::path_to_utf8(scratch()) + "\\";
  for (const auto& kiv_binary : {std::string(), dir_with_separator}) {
    SCOPED_TRACE(kiv_binary);
    const SuiteRun run = run_suite({}, {{"KIV_BINARY", kiv_binary}});
    EXPECT_EQ(run.status, 101);
    for (const auto& [name, launch] : rows)
      EXPECT_EQ(failure_block(run.out, name), launch + error);
    // The piped case runs the default tool through bash.
    EXPECT_TRUE(reported(run.out, "golden_deliver_no_target", "ok")) << run.out;
    EXPECT_TRUE(temp_dir_is_empty());
  }
}

TEST_F(WindowsE2eTest, AToolThatCannotBeFoundIsALaunchFailure) {
  const std::pair<std::string, std::string> rows[] = {
      // The system's own wording differs between Windows and wine.
      {platform::path_to_utf8(scratch() / "missing.exe"),
       "failed to run kiv.sh stop --all: Os { code: 2, kind: NotFound, message: \""},
      {"nosuchkiv",
       "failed to run kiv.sh stop --all: Custom { kind: NotFound, message: \"program not "
       "found\" }"},
  };
  for (const auto& [kiv_binary, failure] : rows) {
    const SuiteRun run = run_suite({"--exact", "golden_stop_all"}, {{"KIV_BINARY", kiv_binary}});
    EXPECT_EQ(run.status, 101) << kiv_binary;
    EXPECT_THAT(failure_block(run.out, "golden_stop_all"), ::testing::StartsWith(failure))
        << kiv_binary;
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(WindowsE2eTest, ABatchFileAsKivBinaryIsALaunchFailureWhateverItsDirectory) {
  // cmd.exe would read these directories' names as its own syntax.
  for (const char* name : {"k&dir", "k%PATH%dir", "k^dir", "k,dir"}) {
    const fs::path dir = scratch() / name;
    fs::create_directories(dir);
    const fs::path batch = dir / "kiv.bat";
    // The batch file would exit 0, so any failure here comes from refusing to launch it.
    platform::write_file(batch, "@exit /b 0\r\n");
    const SuiteRun run =
        run_suite({"--exact", "golden_stop_all"}, {{"KIV_BINARY", platform::path_to_utf8(batch)}});
    EXPECT_EQ(run.status, 101) << name;
    // The diagnostic writes each backslash of the path as two, and the text
    // report doubles the first of such a pair, which would read as an escape.
    std::string shown;
    for (const char c : platform::path_to_utf8(batch))
      shown += c == '\\' ? std::string("\\\\\\") : std::string(1, c);
    EXPECT_EQ(failure_block(run.out, "golden_stop_all"),
              "failed to run kiv.sh stop --all: Custom { kind: InvalidInput, message: \"a batch "
              "file cannot be run: cmd.exe would reinterpret its path and arguments; give an "
              "executable (.exe) instead\", path: \"" +
                  shown + "\" }")
        << name;
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(WindowsE2eTest, PipedCasesFailToLaunchWhenNoBashCanBeFound) {
  const fs::path empty = scratch() / "no-bash-here";
  fs::create_directories(empty);
  // The filter "deliver" selects both deliver cases.
  const SuiteRun run = run_suite({"deliver"}, {{"PATH", platform::path_to_utf8(empty)}});
  EXPECT_EQ(run.status, 101);
  const std::string error = ": Custom { kind: NotFound, message: \"program not found\" }";
  EXPECT_EQ(failure_block(run.out, "golden_deliver"), "deliver failed" + error);
  EXPECT_EQ(failure_block(run.out, "golden_deliver_no_target"), "deliver_no_target failed" + error);
  // golden_deliver's setup ran the tool by its path; no delivery was made.
  EXPECT_EQ(tool_commands(), std::vector<std::string>{"kiv setup recvr"});
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(WindowsE2eTest, GoldenFilesAreReadUnderTheRootJoinedAsWritten) {
  // A missing golden file must fail with the system's not-found error.
  remove_golden("stop_all.exitcode");
  // "1.0" with a CRLF is not an integer, giving InvalidDigit.
  write_golden("session_resume_empty.exitcode", "1.0\r\n");
  // A lone 0xFF byte is not valid UTF-8, so reading the file fails before any parse.
  write_golden("cleanup_session_empty.exitcode", "\xFF");
  // The expected pass shows this form, a leading space, a plus sign and a CRLF, is accepted as 0.
  write_golden("setup.exitcode", " +0\r\n");
  // One thread keeps the runs from overlapping.
  const SuiteRun run = run_suite({"--test-threads", "1"});
  EXPECT_EQ(run.status, 101);
  // The root's backslashes, the relative directory's forward slashes, then a
  // backslash before the file's name.
  const std::string dir = platform::path_display(root()) + "\\tests/golden/kiv\\";
  const std::string missing = failure_block(run.out, "golden_stop_all");
  EXPECT_THAT(missing, ::testing::StartsWith("Failed to read " + dir + "stop_all.exitcode: "));
  EXPECT_THAT(missing, ::testing::EndsWith(" (os error 2)"));
  EXPECT_EQ(failure_block(run.out, "golden_session_resume_empty"),
            "operation returned an error: ParseIntError { kind: InvalidDigit }");
  EXPECT_EQ(failure_block(run.out, "golden_cleanup_session_empty"),
            "Failed to read " + dir +
                "cleanup_session_empty.exitcode: stream did not contain valid UTF-8");
  EXPECT_TRUE(reported(run.out, "golden_setup", "ok")) << run.out;
  // Three broken golden files fail three cases; the other six pass.
  EXPECT_THAT(run.out, HasSubstr("6 passed; 3 failed"));
  // Each of the three ran the tool before its golden file was read.
  const auto commands = tool_commands();
  for (const auto* command : {"kiv stop --all", "kiv session-resume", "kiv cleanup-session"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << command;
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(WindowsE2eTest, AFailedCaseShowsItsMessageAsBeforeThenWhatTheToolDid) {
  write_behaviour(default_tool(), {"exit setup 3", "stderr setup oops: no state dir\\n"});
  // Setup exits 3 and writes one line to standard error.
  const SuiteRun run = run_suite({"--exact", "golden_setup"});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(failure_block(run.out, "golden_setup"),
            "assertion `left == right` failed: exit code mismatch for setup\n  left: 3\n right: 0");
  // The tool-run record follows the failure message after a blank line and starts with the
  // command.
  const auto at = run.out.find("\n\n---- golden_setup: tool run 1 ----\ncommand: ");
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string record = run.out.substr(at);
  // The tool's path and the home keep their backslashes as they are.
  EXPECT_THAT(
      record,
      HasSubstr("kiv.exe' setup testid\nhome: " + platform::path_display(temp_dir()) + "\\"));
  // 19 bytes is the length of "oops: no state dir" plus its line feed.
  EXPECT_THAT(record, HasSubstr("\nexit code: 3\n-- stdout: empty --\n-- stderr: 19 bytes --\n"
                                "oops: no state dir\n\nfailures:\n"));
  EXPECT_TRUE(temp_dir_is_empty());
}

// How a runner that drives libtest binaries runs a suite: it lists the
// cases tersely, then runs each on its own by its exact name, uncaptured.
TEST_F(WindowsE2eTest, ALibtestRunnerRunsTheSuiteCaseByCase) {
  // The terse list is one "name: test" line per case, in kCaseNames order, and nothing else.
  const SuiteRun listed = run_suite({"--list", "--format", "terse"});
  ASSERT_EQ(listed.status, 0);
  std::string expected;
  for (const auto& name : kCaseNames)
    expected += name + ": test\n";
  EXPECT_EQ(listed.out, expected);
  for (const auto& name : kCaseNames) {
    // --nocapture must still print each case's tool-run record, checked below.
    const SuiteRun run = run_suite({"--exact", name, "--nocapture"});
    EXPECT_EQ(run.status, 0) << name << "\n" << run.out << run.err;
    EXPECT_TRUE(reported(run.out, name, "ok")) << run.out;
    EXPECT_THAT(run.out, HasSubstr("---- " + name + ": tool run 1 ----\ncommand: "));
  }
}

}  // namespace
}  // namespace suite::e2e
