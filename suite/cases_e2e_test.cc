// Each case's own checks, in their order, against fixture tools that get one
// thing wrong at a time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/path_text.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using CaseTest = SuiteTest;

const std::string kHint = "No online listeners. Pass --all to include offline.";

TEST_F(CaseTest, WrongMarkersFailEachCaseWithItsTextAndTheWholeStandardError) {
  std::vector<std::string> behaviour;
  for (const char* command : {"setup", "deliver", "list", "stop", "foobar"})
    behaviour.push_back(std::string("stderr ") + command + " wrong marker for " + command +
                        "\\n\\nsecond line\\n");
  write_behaviour(default_tool(), behaviour);
  const SuiteRun run = run_suite({});
  EXPECT_EQ(run.status, 101);
  // The text arrives with its line feeds as written.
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
      // "foobar" is in the text, as the tool's argument; "Usage:" is not.
      {"golden_unknown_cmd", "unknown_cmd stderr should contain 'Usage:', got: " + got("foobar")},
  };
  for (const auto& [name, message] : rows)
    EXPECT_EQ(failure_block(run.out, name), message);
  // The rows are every case the behaviour breaks; the rest pass.
  EXPECT_THAT(run.out, HasSubstr(of_all(std::size(rows)) + " passed; " +
                                 std::to_string(std::size(rows)) + " failed"));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(CaseTest, UnknownCommandNeedsBothTextsInEitherOrderCaseSensitively) {
  struct Row {
    // As the behaviour file writes it.
    std::string stderr_text;
    std::string failure;
  };
  const Row rows[] = {
      {"Usage: kiv", "unknown_cmd stderr should mention 'foobar', got: Usage: kiv"},
      {"nothing useful", "unknown_cmd stderr should mention 'foobar', got: nothing useful"},
      {"no command foobar; usage: kiv",
       "unknown_cmd stderr should contain 'Usage:', got: no command foobar; usage: kiv"},
      {"Usage: kiv <cmd> (not foobar)", ""},
      {"xfoobarx\\nUsage:", ""},
  };
  for (const auto& row : rows) {
    write_behaviour(default_tool(), {"stderr foobar " + row.stderr_text});
    const SuiteRun run = run_suite({"unknown_cmd"});
    EXPECT_EQ(failure_block(run.out, "golden_unknown_cmd"), row.failure) << row.stderr_text;
    EXPECT_EQ(run.status, row.failure.empty() ? 0 : 101);
  }
}

TEST_F(CaseTest, ListEmptyChecksExitCodeThenStdoutThenHint) {
  struct Row {
    std::vector<std::string> behaviour;
    bool remove_stdout_golden;
    ::testing::Matcher<std::string> failure;
  };
  const Row rows[] = {
      // A wrong exit code is reported first; the missing golden output is not read.
      {{"stdout list x\\r\\n", "exit list 3"},
       true,
       Eq("assertion `left == right` failed: exit code mismatch for list_empty\n"
          "  left: 3\n right: 0")},
      // The system's own wording of the error differs between platforms.
      {{},
       true,
       AllOf(StartsWith("Failed to read " + shown_golden_path("list_empty.stdout") + ": "),
             EndsWith(" (os error 2)"))},
      // Output that differs is reported before the missing hint, byte for
      // byte with no line-end translation.
      {{"stdout list x\\r\\n"},
       false,
       Eq("assertion `left == right` failed\n"
          "  left: [120, 13, 10]\n"
          " right: [120, 10]")},
      {{}, false, Eq("assertion `left == right` failed\n  left: []\n right: [120, 10]")},
      // The hint belongs in standard error; in standard output it is a difference.
      {{"stdout list " + kHint + "\\n", "stderr list "},
       false,
       StartsWith("assertion `left == right` failed\n  left: [78, 111, 32,")},
      {{"stdout list x\\n", "stderr list no online listeners\\n"},
       false,
       Eq("list_empty stderr should contain the LIST-05 hint, got: no online listeners")},
      {{"stdout list x\\n", "stderr list a " + kHint + " b\\n"}, false, Eq("")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.behaviour));
    write_golden("list_empty.stdout", "x\n");
    if (row.remove_stdout_golden) remove_golden("list_empty.stdout");
    write_behaviour(default_tool(), row.behaviour);
    const SuiteRun run = run_suite({"list_empty"});
    EXPECT_THAT(failure_block(run.out, "golden_list_empty"), row.failure);
  }
}

TEST_F(CaseTest, AnEmptyGoldenOutputPassesOnlyWhenNothingWasWritten) {
  EXPECT_EQ(run_suite({"list_empty"}).status, 0);
  write_behaviour(default_tool(), {"stdout list \\x20"});
  const SuiteRun run = run_suite({"list_empty"});
  EXPECT_EQ(failure_block(run.out, "golden_list_empty"),
            "assertion `left == right` failed\n  left: [32]\n right: []");
  // Beside it, the line diff makes the blank seen.
  EXPECT_EQ(beside_block(run.out, "golden_list_empty"),
            "    --- " + shown_golden_path("list_empty.stdout") +
                "\n    +++ observed\n    @@ -0,0 +1 @@\n    +<SP>\n"
                "    \\ No newline at end of file\n");
}

TEST_F(CaseTest, SetupNeedsTheReadyMarkerAsAnyEntryUnderQelHome) {
  const std::string missing =
      "assertion failed: home.path().join(\".qel/kivery/testid/ready\").exists()";
  const std::pair<std::string, std::string> rows[] = {
      {"", ""},
      {"ready setup dir", ""},
      {"ready setup none", missing},
      // The marker must be under the home's .qel, not anywhere the tool likes.
      {"ready setup misplaced", missing},
  };
  expect_outcomes("golden_setup", rows);
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(CaseTest, DeliverJudgesOnlyTheDeliveryAndStopsOnlyAfterItPassed) {
  // The setup's exit code and output are not judged; the stop's are ignored.
  write_behaviour(default_tool(), {"exit setup 9", "stdout setup junk\\n", "exit stop 7",
                                   "stderr stop stop is broken\\n"});
  SuiteRun run = run_suite({"--exact", "golden_deliver"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(tool_commands(),
            (std::vector<std::string>{"kiv setup recvr", "kiv deliver recvr senderid",
                                      "kiv stop recvr"}));
  // The message comes as one line on standard input, through the shell.
  const auto calls = tool_calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].input, "hello world\\n");

  // A failing check ends the case with no stop run.
  clear_tool_calls();
  write_golden("deliver.exitcode", "1\n");
  run = run_suite({"--exact", "golden_deliver"});
  EXPECT_EQ(failure_block(run.out, "golden_deliver"),
            "assertion `left == right` failed: exit code mismatch for deliver\n"
            "  left: 0\n right: 1");
  EXPECT_EQ(tool_commands(),
            (std::vector<std::string>{"kiv setup recvr", "kiv deliver recvr senderid"}));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(CaseTest, DeliverSetsUpAndStopsWithKivBinaryButDeliversWithTheDefaultTool) {
  // The other tool takes itself away after the setup, so the stop cannot
  // even start; that is ignored too.
  const fs::path other = install_tool(scratch() / program_file_name("other-kiv"));
  write_behaviour(other, {"remove * self"});
  const SuiteRun run =
      run_suite({"--exact", "golden_deliver"}, {{"KIV_BINARY", platform::path_to_utf8(other)}});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(tool_commands(),
            (std::vector<std::string>{"other-kiv setup recvr", "kiv deliver recvr senderid"}));
  const auto calls = tool_calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_THAT(calls[0].values("KIV"),
              ::testing::ElementsAre(platform::path_display_generic(other)));
  EXPECT_FALSE(fs::exists(other));
}

TEST_F(CaseTest, PipedCasesFailToLaunchWhenNoBashCanBeFound) {
  const fs::path empty = scratch() / "no-bash-here";
  fs::create_directories(empty);
  const SuiteRun run = run_suite({"deliver"}, {{"PATH", platform::path_to_utf8(empty)}});
  EXPECT_EQ(run.status, 101);
  const std::string error = ": Custom { kind: NotFound, message: \"program not found\" }";
  EXPECT_EQ(failure_block(run.out, "golden_deliver"), "deliver failed" + error);
  EXPECT_EQ(failure_block(run.out, "golden_deliver_no_target"), "deliver_no_target failed" + error);
  // golden_deliver's setup ran the tool by its path; no delivery was made.
  EXPECT_EQ(tool_commands(), std::vector<std::string>{"kiv setup recvr"});
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(CaseTest, StandardErrorIsSearchedAsLossyUtf8AndShownWhole) {
  const std::pair<std::string, std::string> rows[] = {
      {"stderr stop STOPPED:\\xFFnosuchid\\n",
       "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: STOPPED:\xEF\xBF\xBD"
       "nosuchid"},
      {"stderr stop \\xFF\\xC0 STOPPED:nosuchid", ""},
      {"stderr-repeat stop 300000 e",
       "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: " +
           std::string(300000, 'e')},
  };
  expect_outcomes("golden_stop_nonexistent", rows);
}

}  // namespace
}  // namespace suite::e2e
