// The built suite as a user runs it: its exit status, its command line, the
// environment it gives the tool, and what it leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/file.h"
#include "platform/testing/temp_name.h"
#include "suite/testing/e2e_fixture-posix.h"

namespace suite::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using SpineTest = SuiteTest;

TEST_F(SpineTest, EveryCasePassesAgainstTheStandInTool) {
  // The fixture root holds the project's golden files; its tool is the
  // stand-in this build made.
  fs::remove(default_tool());
  fs::create_symlink(STANDIN_TOOL, default_tool());
  const SuiteRun run = run_suite({});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (const auto& name : kCaseNames)
    EXPECT_TRUE(reported(run.out, name, "ok")) << name;
  EXPECT_THAT(
      run.out,
      HasSubstr("test result: ok. 9 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out;"));
  // The report goes to a pipe here, so it has no colour codes.
  EXPECT_THAT(run.out, Not(HasSubstr("\x1b[")));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(SpineTest, AWrongExitCodeFailsEachCaseWithItsMismatch) {
  const SuiteRun run = run_suite({"--test-threads", "4"}, {{"KIV_BINARY", "/bin/false"}});
  EXPECT_EQ(run.status, 101);
  const std::pair<std::string, std::string> rows[] = {
      {"golden_stop_all", "stop_all"},
      {"golden_session_resume_empty", "session_resume_empty"},
      {"golden_cleanup_session_empty", "cleanup_session_empty"},
      {"golden_stop_nonexistent", "stop_nonexistent"},
      {"golden_setup", "setup"},
      // The setup ran /bin/false, so the delivery through bash finds no listener.
      {"golden_deliver", "deliver"},
  };
  for (const auto& [name, key] : rows) {
    EXPECT_EQ(failure_block(run.out, name),
              "assertion `left == right` failed: exit code mismatch for " + key +
                  "\n  left: 1\n right: 0");
  }
  EXPECT_EQ(failure_block(run.out, "golden_unknown_cmd"),
            "assertion `left == right` failed: exit code mismatch for unknown_cmd\n"
            "  left: 1\n right: 2");
  EXPECT_THAT(
      run.out,
      HasSubstr("test result: FAILED. 1 passed; 8 failed; 0 ignored; 0 measured; 0 filtered out;"));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(SpineTest, AnEmptyKivBinaryFailsEveryDirectLaunch) {
  const SuiteRun run = run_suite({}, {{"KIV_BINARY", ""}});
  EXPECT_EQ(run.status, 101);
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
  for (const auto& [name, launch] : rows)
    EXPECT_EQ(failure_block(run.out, name), launch + error);
  // The piped case runs the default tool through bash whatever KIV_BINARY says.
  EXPECT_TRUE(reported(run.out, "golden_deliver_no_target", "ok"));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(SpineTest, AKivBinaryThatIsNotUtf8RunsTheDefaultToolAndSaysSo) {
  const SuiteRun run = run_suite({"--exact", "golden_stop_all"}, {{"KIV_BINARY", "/bad\xFF/kiv"}});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(reported(run.out, "golden_stop_all", "ok"));
  EXPECT_EQ(run.err,
            "warning: KIV_BINARY is not valid Unicode, so it is ignored; the suite runs the "
            "default tool instead: " +
                default_tool().string() + "\n");
  EXPECT_EQ(logged_calls(), (std::vector<std::string>{"default stop --all"}));
}

TEST_F(SpineTest, AToolThatCannotBeFoundIsALaunchFailureWithTheSystemError) {
  const SuiteRun run = run_suite({"--exact", "golden_stop_all"}, {{"KIV_BINARY", "/no/such/kiv"}});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(failure_block(run.out, "golden_stop_all"),
            "failed to run kiv.sh stop --all: Os { code: 2, kind: NotFound, message: \"No such "
            "file or directory\" }");
}

TEST_F(SpineTest, BadGoldenExitCodeFilesFailOnlyTheirCaseAfterTheToolRan) {
  remove_golden("stop_all.exitcode");
  write_golden("session_resume_empty.exitcode", "1.0\n");
  write_golden("cleanup_session_empty.exitcode", "\xFF");
  const SuiteRun run = run_suite({"--test-threads", "1"});
  EXPECT_EQ(run.status, 101);
  const std::string dir = (root() / "tests/golden/kiv/").string();
  EXPECT_EQ(failure_block(run.out, "golden_stop_all"),
            "Failed to read " + dir + "stop_all.exitcode: No such file or directory (os error 2)");
  EXPECT_EQ(failure_block(run.out, "golden_session_resume_empty"),
            "operation returned an error: ParseIntError { kind: InvalidDigit }");
  EXPECT_EQ(failure_block(run.out, "golden_cleanup_session_empty"),
            "Failed to read " + dir +
                "cleanup_session_empty.exitcode: stream did not contain valid UTF-8");
  EXPECT_THAT(run.out, HasSubstr("6 passed; 3 failed"));
  // Each of the three ran the tool before its golden file was read.
  const auto calls = logged_calls();
  for (const auto* call :
       {"default stop --all", "default session-resume", "default cleanup-session"}) {
    EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(SpineTest, OneThreadRunsTheCasesInRegistryOrder) {
  const SuiteRun run = run_suite({"--test-threads", "1"});
  EXPECT_EQ(run.status, 0) << run.out;
  std::size_t at = 0;
  for (const auto& name : kCaseNames) {
    const auto found = run.out.find("test " + name + " ...", at);
    ASSERT_NE(found, std::string::npos) << name << " out of order in\n" << run.out;
    at = found;
  }
  const std::vector<std::string> calls = {
      "default cleanup-session",
      "default setup recvr",
      "default deliver recvr senderid",
      "default stop recvr",
      "default deliver nosuchid fromid",
      "default list",
      "default session-resume",
      "default setup testid",
      "default stop --all",
      "default stop nosuchid",
      "default foobar",
  };
  EXPECT_EQ(logged_calls(), calls);
}

TEST_F(SpineTest, FiltersSkipsAndExactMatchingSelectCases) {
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> listed;
  };
  const Row rows[] = {
      {{"--list"}, kCaseNames},
      {{"--list", "deliver"}, {"golden_deliver", "golden_deliver_no_target"}},
      {{"--list", "stop_all", "setup"}, {"golden_setup", "golden_stop_all"}},
      {{"--list", "--exact", "golden_deliver"}, {"golden_deliver"}},
      {{"--list", "--exact", "deliver"}, {}},
      {{"--list", "stop", "--skip", "nonexistent"}, {"golden_stop_all"}},
      {{"--list", "--skip", "deliver", "--skip=_empty"},
       {"golden_setup", "golden_stop_all", "golden_stop_nonexistent", "golden_unknown_cmd"}},
      {{"--list", "nothing-matches"}, {}},
  };
  for (const auto& row : rows) {
    // Terse, the list is the names alone, as a libtest runner reads it.
    std::vector<std::string> args = row.args;
    args.push_back("--format=terse");
    const SuiteRun run = run_suite(args);
    EXPECT_EQ(run.status, 0);
    std::string expected;
    for (const auto& name : row.listed)
      expected += name + ": test\n";
    EXPECT_EQ(run.out, expected) << ::testing::PrintToString(row.args);
  }
  EXPECT_TRUE(logged_calls().empty()) << "--list ran a case";
}

TEST_F(SpineTest, ASelectedCaseRunsAloneAndAnEmptySelectionPasses) {
  const SuiteRun one = run_suite({"--exact", "golden_stop_all"});
  EXPECT_EQ(one.status, 0);
  EXPECT_THAT(one.out, HasSubstr("1 passed; 0 failed; 0 ignored; 0 measured; 8 filtered out"));
  EXPECT_EQ(logged_calls(), std::vector<std::string>{"default stop --all"});

  const SuiteRun none = run_suite({"no-such-case"});
  EXPECT_EQ(none.status, 0);
  EXPECT_THAT(none.out, HasSubstr("0 passed; 0 failed; 0 ignored; 0 measured; 9 filtered out"));
}

TEST_F(SpineTest, RejectedCommandLinesRunNothingAndExit101) {
  struct Row {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
  };
  const Row rows[] = {
      {{"--test-threads", "0"}, {}},
      {{"--test-threads"}, {}},
      {{"--test-threads", "two"}, {}},
      {{"--test-threads=-1"}, {}},
      {{"--bogus"}, {}},
      {{"--skip"}, {}},
      {{}, {{"GOLDEN_KIV_TEST_THREADS", "x"}}},
      {{}, {{"GOLDEN_KIV_TEST_THREADS", "0"}}},
  };
  for (const auto& row : rows) {
    const SuiteRun run = run_suite(row.args, row.env);
    const auto where = ::testing::PrintToString(row.args) + ::testing::PrintToString(row.env);
    EXPECT_EQ(run.status, 101) << where;
    EXPECT_EQ(run.out, "") << where;
    EXPECT_THAT(run.err, HasSubstr("--help")) << where;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_TRUE(logged_calls().empty()) << "a rejected command line ran a case";
  const SuiteRun help = run_suite({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("--test-threads"));
}

TEST_F(SpineTest, TheLargestThreadCountRunsEveryCaseAtOnce) {
  const SuiteRun run = run_suite({"--test-threads", "18446744073709551615"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("9 passed; 0 failed"));
  EXPECT_EQ(run.err, "");
}

TEST_F(SpineTest, AJunitPathThatIsADirectoryIsRefusedBeforeAnyCaseRuns) {
  const SuiteRun run = run_suite({"--junit", scratch().string()});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("error: cannot write the JUnit report: "));
  EXPECT_THAT(run.err, HasSubstr("directory"));
  EXPECT_TRUE(logged_calls().empty()) << "a case ran";
  EXPECT_TRUE(fs::is_directory(scratch()));
}

TEST_F(SpineTest, TheToolSeesOnlyItsOwnDescriptorsAndAPrivateHome) {
  // Each run records what it holds; all nine run at once.
  const fs::path probes = scratch() / "probes";
  fs::create_directories(probes);
  const fs::path probe = write_script(scratch() / "probe", R"(
out=")" + probes.native() + R"(/$$"
mkdir "$out"
ls -v /proc/self/fd > "$out/fds"
stat -c %a "$HOME" > "$out/mode"
cp "$HOME/.claude/settings.json" "$out/settings"
ls -A "$HOME" > "$out/home"
printf '%s\n' "$HOME" "$USERPROFILE" "$QEL_HOME" "$KIV" "$LIVE" > "$out/env"
exit 0
)");
  const SuiteRun run = run_suite({"--test-threads", "9"}, {{"KIV_BINARY", probe.native()}});
  ASSERT_EQ(run.status, 101) << run.out;  // the probe writes no markers

  const std::string tool = default_tool().native();
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(probes)) {
    ++seen;
    const auto read = [&](const char* name) { return platform::read_file(entry.path() / name); };
    // ls holds its listing open as 3; anything inherited would show as well.
    EXPECT_EQ(read("fds"), "0\n1\n2\n3\n");
    EXPECT_EQ(read("mode"), "700\n");
    EXPECT_EQ(read("settings"),
              R"({"env":{"KIV":")" + tool + R"(","LIVE":")" + tool + R"( live"},"hooks":{}})");
    EXPECT_EQ(read("home"), ".claude\n");
    std::istringstream env(read("env"));
    std::string home, profile, qel, kiv, live;
    std::getline(env, home);
    std::getline(env, profile);
    std::getline(env, qel);
    std::getline(env, kiv);
    std::getline(env, live);
    EXPECT_EQ(fs::path(home).parent_path(), temp_dir());
    EXPECT_TRUE(platform::is_temp_dir_name(fs::path(home).filename().string())) << home;
    EXPECT_EQ(profile, home);
    EXPECT_EQ(qel, home + "/.qel");
    EXPECT_EQ(kiv, probe.native());
    EXPECT_EQ(live, probe.native() + " live");
  }
  // Eight direct cases, and golden_deliver's setup; its stop never runs.
  EXPECT_EQ(seen, 8);
  EXPECT_TRUE(temp_dir_is_empty());
}

}  // namespace
}  // namespace suite::e2e
