// The built suite as a user runs it: its exit status, its command line, the
// environment it gives the tool, and what it leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/testing/temp_name.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

using SpineTest = SuiteTest;

TEST_F(SpineTest, EveryCasePassesAgainstTheStandInTool) {
  // The fixture root holds the project's golden files, which the stand-in
  // this build made follows; its tool is that stand-in.
  use_project_golden_files();
  install_tool(default_tool(), standin_tool());
  const SuiteRun run = run_suite({});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (const auto& name : case_names())
    EXPECT_TRUE(reported(run.out, name, "ok")) << name << "\n" << run.out;
  EXPECT_THAT(run.out, HasSubstr("test result: ok. " + of_all(0) +
                                 " passed; 0 failed; 0 ignored; 0 measured; 0 filtered out;"));
  // The report goes to a pipe here, so it has no colour codes, and it is
  // UTF-8 with bare line feeds.
  EXPECT_THAT(run.out, Not(HasSubstr("\x1b[")));
  EXPECT_THAT(run.out, Not(HasSubstr("\r\n")));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(SpineTest, AWrongExitCodeFailsEachCaseWithItsMismatch) {
  write_behaviour(default_tool(), {"exit * 1"});
  const SuiteRun run = run_suite({"--test-threads", "4"});
  EXPECT_EQ(run.status, 101);
  // Every case whose golden exit code is not 1 fails with its mismatch (for
  // golden_deliver, the delivery's: its setup's code is not judged).
  std::size_t passed = 0;
  for (const auto& name : case_names()) {
    const std::string key = golden_key(name);
    std::string golden = platform::read_file(golden_dir() / (key + ".exitcode"));
    golden.erase(golden.find_last_not_of(" \r\n") + 1);
    if (golden == "1") {
      ++passed;
      EXPECT_TRUE(reported(run.out, name, "ok")) << name << "\n" << run.out;
    } else {
      EXPECT_EQ(failure_block(run.out, name), exit_code_mismatch(key, "1", golden));
    }
  }
  // golden_deliver_no_target expects 1.
  EXPECT_TRUE(reported(run.out, "golden_deliver_no_target", "ok")) << run.out;
  EXPECT_THAT(run.out,
              HasSubstr("test result: FAILED. " + std::to_string(passed) + " passed; " +
                        of_all(passed) + " failed; 0 ignored; 0 measured; 0 filtered out;"));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(SpineTest, AKivBinaryWithNoFileNameFailsEveryDirectLaunch) {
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
  // Empty, and a directory with the separator at its end.
  for (const auto& kiv_binary : {std::string(), platform::path_to_utf8(scratch() / "")}) {
    SCOPED_TRACE(kiv_binary);
    const SuiteRun run = run_suite({}, {{"KIV_BINARY", kiv_binary}});
    EXPECT_EQ(run.status, 101);
    for (const auto& [name, launch] : rows)
      EXPECT_EQ(failure_block(run.out, name), launch + error);
    // The piped case runs the default tool through bash whatever KIV_BINARY
    // says.
    EXPECT_TRUE(reported(run.out, "golden_deliver_no_target", "ok")) << run.out;
    EXPECT_TRUE(temp_dir_is_empty());
  }
}

TEST_F(SpineTest, AToolThatCannotBeFoundIsALaunchFailureWithTheSystemError) {
  const std::pair<std::string, ::testing::Matcher<std::string>> rows[] = {
      // The system's own wording differs between platforms (and wine).
      {platform::path_to_utf8(scratch() / program_file_name("missing")),
       ::testing::AllOf(
           ::testing::StartsWith(
               "failed to run kiv.sh stop --all: Os { code: 2, kind: NotFound, message: \""),
           ::testing::EndsWith("\" }"))},
      // A bare name is looked up in the PATH.
      {"nosuchkiv",
       ::testing::Eq("failed to run kiv.sh stop --all: Custom { kind: NotFound, message: "
                     "\"program not found\" }")},
  };
  for (const auto& [kiv_binary, failure] : rows) {
    const SuiteRun run = run_suite({"--exact", "golden_stop_all"}, {{"KIV_BINARY", kiv_binary}});
    EXPECT_EQ(run.status, 101) << kiv_binary;
    EXPECT_THAT(failure_block(run.out, "golden_stop_all"), failure) << kiv_binary;
    // The record names the program as given, where the lookup went, and
    // the error, and shows no exit code of a run that never began.
    const std::string record = record_block(run.out, "golden_stop_all", 1);
    EXPECT_THAT(record_field(record, "command"), ::testing::EndsWith(" stop --all")) << record;
    EXPECT_THAT(record_field(record, "program"), ::testing::StartsWith(kiv_binary)) << record;
    EXPECT_FALSE(record_field(record, "not started").empty()) << record;
    EXPECT_THAT(record, ::testing::Not(::testing::HasSubstr("exit code:")));
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(SpineTest, BadGoldenExitCodeFilesFailOnlyTheirCaseAfterTheToolRan) {
  remove_golden("stop_all.exitcode");
  write_golden("session_resume_empty.exitcode", "1.0\r\n");
  write_golden("cleanup_session_empty.exitcode", "\xFF");
  write_golden("setup.exitcode", " +0\r\n");
  const SuiteRun run = run_suite({"--test-threads", "1"});
  EXPECT_EQ(run.status, 101);
  const std::string missing = failure_block(run.out, "golden_stop_all");
  EXPECT_THAT(missing, ::testing::StartsWith("Failed to read " +
                                             shown_golden_path("stop_all.exitcode") + ": "));
  EXPECT_THAT(missing, ::testing::EndsWith(" (os error 2)"));
  EXPECT_EQ(failure_block(run.out, "golden_session_resume_empty"),
            "operation returned an error: ParseIntError { kind: InvalidDigit }");
  EXPECT_EQ(failure_block(run.out, "golden_cleanup_session_empty"),
            "Failed to read " + shown_golden_path("cleanup_session_empty.exitcode") +
                ": stream did not contain valid UTF-8");
  EXPECT_TRUE(reported(run.out, "golden_setup", "ok")) << run.out;
  // The three above fail; every other case passes.
  EXPECT_THAT(run.out, HasSubstr(of_all(3) + " passed; 3 failed"));
  // Each of the three ran the tool before its golden file was read.
  const auto commands = tool_commands();
  for (const auto* command : {"kiv stop --all", "kiv session-resume", "kiv cleanup-session"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << command;
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(SpineTest, OneThreadRunsTheCasesInRegistryOrder) {
  const SuiteRun run = run_suite({"--test-threads", "1"});
  EXPECT_EQ(run.status, 0) << run.out;
  std::size_t at = 0;
  for (const auto& name : case_names()) {
    const auto found = run.out.find("test " + name + " ...", at);
    ASSERT_NE(found, std::string::npos) << name << " out of order in\n" << run.out;
    at = found;
  }
  // Each case's calls in its own order, one case after another.
  std::vector<std::string> calls;
  for (const auto& one : calls_by_case()) {
    for (const auto& call : one)
      calls.push_back("kiv " + call.args);
  }
  EXPECT_EQ(tool_commands(), calls);
}

TEST_F(SpineTest, FiltersSkipsAndExactMatchingSelectCases) {
  const auto has = [](const std::string& name, const char* part) {
    return name.find(part) != std::string::npos;
  };
  struct Row {
    std::vector<std::string> args;
    // Which of the registry's cases the arguments select.
    std::function<bool(const std::string&)> listed;
  };
  const Row rows[] = {
      {{"--list"}, [](const std::string&) { return true; }},
      {{"--list", "deliver"}, [&](const std::string& name) { return has(name, "deliver"); }},
      {{"--list", "stop_all", "setup"},
       [&](const std::string& name) { return has(name, "stop_all") || has(name, "setup"); }},
      {{"--list", "--exact", "golden_deliver"},
       [](const std::string& name) { return name == "golden_deliver"; }},
      {{"--list", "--exact", "deliver"}, [](const std::string&) { return false; }},
      {{"--list", "stop", "--skip", "nonexistent"},
       [&](const std::string& name) { return has(name, "stop") && !has(name, "nonexistent"); }},
      {{"--list", "--skip", "deliver", "--skip=_empty"},
       [&](const std::string& name) { return !has(name, "deliver") && !has(name, "_empty"); }},
      {{"--list", "nothing-matches"}, [](const std::string&) { return false; }},
  };
  for (const auto& row : rows) {
    // Terse, the list is the names alone, as a libtest runner reads it.
    std::vector<std::string> args = row.args;
    args.push_back("--format=terse");
    const SuiteRun run = run_suite(args);
    EXPECT_EQ(run.status, 0);
    std::string expected;
    for (const auto& name : case_names()) {
      if (row.listed(name)) expected += name + ": test\n";
    }
    EXPECT_EQ(run.out, expected) << ::testing::PrintToString(row.args);
  }
  EXPECT_TRUE(tool_calls().empty()) << "--list ran a case";
}

TEST_F(SpineTest, ASelectedCaseRunsAloneAndAnEmptySelectionPasses) {
  const SuiteRun one = run_suite({"--exact", "golden_stop_all"});
  EXPECT_EQ(one.status, 0);
  EXPECT_THAT(one.out, HasSubstr("1 passed; 0 failed; 0 ignored; 0 measured; " + of_all(1) +
                                 " filtered out"));
  EXPECT_EQ(tool_commands(), std::vector<std::string>{"kiv stop --all"});

  const SuiteRun none = run_suite({"no-such-case"});
  EXPECT_EQ(none.status, 0);
  EXPECT_THAT(none.out, HasSubstr("0 passed; 0 failed; 0 ignored; 0 measured; " + of_all(0) +
                                  " filtered out"));
}

TEST_F(SpineTest, RejectedCommandLinesRunNothingAndExit101) {
  struct Row {
    std::vector<std::string> args;
    platform::EnvOverrides env;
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
  EXPECT_TRUE(tool_calls().empty()) << "a rejected command line ran a case";
  const SuiteRun help = run_suite({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("--test-threads"));
}

TEST_F(SpineTest, TheLargestThreadCountRunsEveryCaseAtOnce) {
  const SuiteRun run = run_suite({"--test-threads", "18446744073709551615"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr(of_all(0) + " passed; 0 failed"));
  EXPECT_EQ(run.err, "");
}

TEST_F(SpineTest, AJunitPathThatIsADirectoryIsRefusedBeforeAnyCaseRuns) {
  const SuiteRun run = run_suite({"--junit", platform::path_to_utf8(scratch())});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("error: cannot write the JUnit report: "));
  EXPECT_THAT(run.err, HasSubstr("directory"));
  EXPECT_TRUE(tool_calls().empty()) << "a case ran";
  EXPECT_TRUE(fs::is_directory(scratch()));
}

TEST_F(SpineTest, TheToolGetsAPrivateHomeInTheTempDirAndItsEnvironment) {
  const SuiteRun run = run_suite({"--test-threads", of_all(0)});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(sorted_tool_commands(), every_call("kiv", "kiv"));

  // The homes in the native form; what names the tool with forward slashes
  // (which on Windows differ).
  const std::string tool = platform::path_display_generic(default_tool());
  EXPECT_THAT(tool, Not(HasSubstr("\\")));
  for (const auto& call : tool_calls()) {
    SCOPED_TRACE(call.command);
    const auto home = call.values("HOME");
    ASSERT_EQ(home.size(), 1u);
    const fs::path home_path = platform::path_from_utf8(home[0]);
    EXPECT_EQ(home_path.parent_path(), temp_dir());
    EXPECT_TRUE(platform::is_temp_dir_name(platform::path_to_utf8(home_path.filename())));
    EXPECT_THAT(call.values("USERPROFILE"), ElementsAre(home[0]));
    EXPECT_THAT(call.values("QEL_HOME"), ElementsAre(platform::path_to_utf8(home_path / ".qel")));
    EXPECT_THAT(call.values("KIV"), ElementsAre(tool));
    EXPECT_THAT(call.values("LIVE"), ElementsAre(tool + " live"));
    EXPECT_THAT(call.values("PATH"), ElementsAre(suite_path()));
    EXPECT_EQ(call.settings,
              R"({"env":{"KIV":")" + tool + R"(","LIVE":")" + tool + R"( live"},"hooks":{}})");
    // The direct form's standard input is closed at once; the piped form's
    // carries the script's line, through the shell.
    const std::string expected = call.command == "kiv deliver recvr senderid"    ? "hello world\\n"
                                 : call.command == "kiv deliver nosuchid fromid" ? "msg\\n"
                                                                                 : "";
    EXPECT_EQ(call.input, expected);
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

}  // namespace
}  // namespace suite::e2e
