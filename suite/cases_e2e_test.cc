// Each case's own checks, in their order, against fixture tools that get one
// thing wrong at a time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "suite/testing/e2e_fixture-posix.h"

namespace suite::e2e {
namespace {

using ::testing::HasSubstr;

using CaseTest = SuiteTest;

TEST_F(CaseTest, WrongMarkersFailEachCaseWithItsTextAndTheWholeStandardError) {
  write_default_tool(R"(printf 'wrong marker for %s\n\nsecond line\n' "$1" >&2
case "$1" in
  deliver) cat > /dev/null; [ "$2" = recvr ] && exit 0; exit 1 ;;
  foobar) exit 2 ;;
  *) exit 0 ;;
esac
)");
  const SuiteRun run = run_suite({});
  EXPECT_EQ(run.status, 101);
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
  EXPECT_THAT(run.out, HasSubstr("3 passed; 6 failed"));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(CaseTest, UnknownCommandNeedsBothTextsInEitherOrderCaseSensitively) {
  struct Row {
    std::string stderr_text;
    std::string failure;
  };
  const Row rows[] = {
      {"Usage: kiv", "unknown_cmd stderr should mention 'foobar', got: Usage: kiv"},
      {"nothing useful", "unknown_cmd stderr should mention 'foobar', got: nothing useful"},
      {"no command foobar; usage: kiv",
       "unknown_cmd stderr should contain 'Usage:', got: no command foobar; usage: kiv"},
      {"Usage: kiv <cmd> (not foobar)", ""},
      {"xfoobarx\nUsage:", ""},
  };
  for (const auto& row : rows) {
    write_default_tool("printf '%s' '" + row.stderr_text + "' >&2; exit 2\n");
    const SuiteRun run = run_suite({"unknown_cmd"});
    EXPECT_EQ(failure_block(run.out, "golden_unknown_cmd"), row.failure) << row.stderr_text;
    EXPECT_EQ(run.status, row.failure.empty() ? 0 : 101);
  }
}

TEST_F(CaseTest, ListEmptyChecksExitCodeThenStdoutThenHint) {
  const std::string hint = "No online listeners. Pass --all to include offline.";
  struct Row {
    std::string script;
    bool remove_stdout_golden;
    std::string failure;
    // The failure need only start with the text above; said outright so that
    // no exact text turns into a prefix by the way it ends.
    bool prefix_only = false;
  };
  const std::string golden_path = (root() / "tests/golden/kiv/list_empty.stdout").string();
  const Row rows[] = {
      // A wrong exit code is reported first; the missing golden output is not read.
      {"printf 'x\\r\\n'; exit 3", true,
       "assertion `left == right` failed: exit code mismatch for list_empty\n"
       "  left: 3\n right: 0"},
      {"echo '" + hint + "' >&2", true,
       "Failed to read " + golden_path + ": No such file or directory (os error 2)"},
      // Output that differs is reported before the missing hint.
      {"printf 'x\\r\\n'", false,
       "assertion `left == right` failed\n"
       "  left: [120, 13, 10]\n"
       " right: [120, 10]\n"
       "  diff: first difference at byte 1: left \"x\\r\\n\", right \"x\\n\""},
      // The hint belongs in standard error; in standard output it is a difference.
      {"echo '" + hint + "'", false, "assertion `left == right` failed\n  left: [78, 111, 32,",
       true},
      {"printf 'x\\n'; echo 'no online listeners' >&2", false,
       "list_empty stderr should contain the LIST-05 hint, got: no online listeners"},
      {"printf 'x\\n'; echo 'a " + hint + " b' >&2", false, ""},
  };
  for (const auto& row : rows) {
    write_golden("list_empty.stdout", "x\n");
    if (row.remove_stdout_golden) remove_golden("list_empty.stdout");
    write_default_tool(row.script + "\n");
    const SuiteRun run = run_suite({"list_empty"});
    const std::string block = failure_block(run.out, "golden_list_empty");
    if (row.prefix_only) {
      EXPECT_TRUE(block.starts_with(row.failure)) << row.script << "\n" << block;
    } else {
      EXPECT_EQ(block, row.failure) << row.script;
    }
  }
}

TEST_F(CaseTest, AnEmptyGoldenOutputPassesOnlyWhenNothingWasWritten) {
  write_default_tool("echo 'No online listeners. Pass --all to include offline.' >&2\n");
  EXPECT_EQ(run_suite({"list_empty"}).status, 0);
  write_default_tool(
      "printf ' '; echo 'No online listeners. Pass --all to include offline.' >&2\n");
  const SuiteRun run = run_suite({"list_empty"});
  EXPECT_EQ(failure_block(run.out, "golden_list_empty"),
            "assertion `left == right` failed\n  left: [32]\n right: []\n"
            "  diff: right is a prefix of left, which goes on at byte 0: left \" \", right \"\"");
}

TEST_F(CaseTest, SetupNeedsTheReadyMarkerAsAnyEntryUnderTheHome) {
  const std::string ready = "$QEL_HOME/kivery/testid/ready";
  const std::string missing =
      "assertion failed: home.path().join(\".qel/kivery/testid/ready\").exists()";
  const std::pair<std::string, std::string> rows[] = {
      {"mkdir -p \"$QEL_HOME/kivery/testid\"; : > \"" + ready + "\"", ""},
      {"mkdir -p \"" + ready + "\"", ""},
      {"mkdir -p \"$QEL_HOME/kivery/testid\" \"$QEL_HOME/t\"; ln -s \"$QEL_HOME/t\" \"" + ready +
           "\"",
       ""},
      {"mkdir -p \"$QEL_HOME/kivery/testid\"; ln -s \"$QEL_HOME/none\" \"" + ready + "\"", missing},
      {"mkdir -p \"$QEL_HOME/kivery/testid\"", missing},
      // The marker must be under the home's .qel, not anywhere the tool likes.
      {"mkdir -p \"$HOME/kivery/testid\"; : > \"$HOME/kivery/testid/ready\"", missing},
  };
  for (const auto& [make_marker, failure] : rows) {
    write_default_tool(make_marker + "\necho READY:testid >&2\n");
    const SuiteRun run = run_suite({"--exact", "golden_setup"});
    EXPECT_EQ(failure_block(run.out, "golden_setup"), failure) << make_marker;
    EXPECT_EQ(run.status, failure.empty() ? 0 : 101);
  }
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(CaseTest, DeliverJudgesOnlyTheDeliveryAndStopsOnlyAfterItPassed) {
  // The setup's exit code and output are not judged; the stop's are ignored.
  write_default_tool(R"(printf '%s\n' "$*" >> "$FIXTURE_LOG"
case "$1" in
  setup) mkdir -p "$QEL_HOME/kivery/$2"; : > "$QEL_HOME/kivery/$2/ready"; echo junk; exit 9 ;;
  deliver) read line; [ "$line" = "hello world" ] || exit 4
           [ -e "$QEL_HOME/kivery/$2/ready" ] || exit 6
           echo SENT:recvr >&2; exit 0 ;;
  stop) echo 'stop is broken' >&2; exit 7 ;;
esac
)");
  SuiteRun run = run_suite({"--exact", "golden_deliver"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(logged_calls(),
            (std::vector<std::string>{"setup recvr", "deliver recvr senderid", "stop recvr"}));

  // A failing check ends the case with no stop run.
  std::filesystem::remove(log_path());
  write_golden("deliver.exitcode", "1\n");
  run = run_suite({"--exact", "golden_deliver"});
  EXPECT_EQ(failure_block(run.out, "golden_deliver"),
            "assertion `left == right` failed: exit code mismatch for deliver\n"
            "  left: 0\n right: 1");
  EXPECT_EQ(logged_calls(), (std::vector<std::string>{"setup recvr", "deliver recvr senderid"}));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(CaseTest, DeliverSetsUpAndStopsWithKivBinaryButDeliversWithTheDefaultTool) {
  // The other tool removes itself after the setup, so the stop cannot even
  // start; that is ignored too.
  const fs::path other = write_script(scratch() / "other-kiv",
                                      R"(printf 'other %s KIV=%s\n' "$*" "$KIV" >> "$FIXTURE_LOG"
mkdir -p "$QEL_HOME/kivery/$2"; : > "$QEL_HOME/kivery/$2/ready"
rm "$0"
)");
  const SuiteRun run = run_suite({"--exact", "golden_deliver"}, {{"KIV_BINARY", other.native()}});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(logged_calls(), (std::vector<std::string>{"other setup recvr KIV=" + other.native(),
                                                      "default deliver recvr senderid"}));
}

TEST_F(CaseTest, PipedCasesFailToLaunchWhenNoBashCanBeFound) {
  const SuiteRun run = run_suite({"deliver"}, {{"PATH", "/nonexistent"}});
  EXPECT_EQ(run.status, 101);
  const std::string error = ": Custom { kind: NotFound, message: \"program not found\" }";
  EXPECT_EQ(failure_block(run.out, "golden_deliver"), "deliver failed" + error);
  EXPECT_EQ(failure_block(run.out, "golden_deliver_no_target"), "deliver_no_target failed" + error);
}

TEST_F(CaseTest, StandardErrorIsSearchedAsLossyUtf8AndShownWhole) {
  const std::string long_text(300000, 'e');
  const std::pair<std::string, std::string> rows[] = {
      {"printf 'STOPPED:\\377nosuchid\\n' >&2",
       "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: STOPPED:\xEF\xBF\xBD"
       "nosuchid"},
      {"printf '\\377\\300 STOPPED:nosuchid' >&2", ""},
      {"head -c 300000 /dev/zero | tr '\\0' e >&2",
       "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: " + long_text},
  };
  for (const auto& [script, failure] : rows) {
    write_default_tool(script + "\n");
    const SuiteRun run = run_suite({"stop_nonexistent"});
    EXPECT_EQ(failure_block(run.out, "golden_stop_nonexistent"), failure) << script;
  }
}

TEST_F(CaseTest, AToolKilledByASignalHasExitCodeMinusOne) {
  write_default_tool("kill -KILL $$\n");
  write_golden("stop_all.exitcode", "-1\n");
  EXPECT_EQ(run_suite({"--exact", "golden_stop_all"}).status, 0);
}

}  // namespace
}  // namespace suite::e2e
