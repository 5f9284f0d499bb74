/*
 * Checks how excerpt_of trims a stream and the exact text that append_tool_run_text and
 * earlier_abnormal_runs_text produce. Records are built with designated initializers, so each test
 * sets only the fields it checks and the rest keep their defaults. Those defaults are why lines
 * such as "stdin: closed" and "-- stderr: empty --" appear in the expected strings.
 */
#include "harness/tool_run_record.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace harness {
namespace {

TEST(ExcerptOf, KeepsAShortStreamWholeAndALongOneByItsEnds) {
  // Eight bytes with keep 4 is exactly 2 * keep, so the stream is kept whole.
  const StreamExcerpt whole = excerpt_of(std::string(8, 'a'), 4);
  EXPECT_EQ(whole.head, std::string(8, 'a'));
  EXPECT_EQ(whole.tail, "");
  EXPECT_EQ(whole.left_out(), 0u);

  // Ten bytes exceeds 8, so 4 are kept at each end and 10 - 4 - 4 = 2 are left out.
  const StreamExcerpt cut = excerpt_of("0123456789", 4);
  EXPECT_EQ(cut.head, "0123");
  EXPECT_EQ(cut.tail, "6789");
  EXPECT_EQ(cut.total, 10u);
  EXPECT_EQ(cut.left_out(), 2u);
}

// The string is 18 bytes: "abc" (3), "é" (2), "-middle-" (8), "€" (3) and "yz" (2). Head falls
// back from 4 to 3 and tail moves from 14 to 16, so 3 + 2 = 5 bytes are kept.
TEST(ExcerptOf, CutsBetweenCharacters) {
  // "é" is two bytes; "€" three.
  const StreamExcerpt cut = excerpt_of(
      "abc\xc3\xa9-middle-\xe2\x82\xac"
      "yz",
      4);
  EXPECT_EQ(cut.head, "abc");
  EXPECT_EQ(cut.tail, "yz");
  EXPECT_EQ(cut.left_out(), cut.total - 5);
}

TEST(ExcerptOf, TenMiBKeepsOnlyItsEnds) {
  // The 10 << 20 = 10485760 bytes are ASCII, so neither cut moves and each end is exactly 2048
  // bytes.
  const std::string big(10 << 20, 'e');
  const StreamExcerpt cut = excerpt_of(big);
  EXPECT_EQ(cut.head.size() + cut.tail.size(), 2 * kExcerptBytes);
  EXPECT_EQ(cut.left_out(), big.size() - 2 * kExcerptBytes);

  std::string text;
  append_tool_run_text(text, "golden_x", 1, {.command = "kiv", .err = cut});
  // Staying under 3 * kExcerptBytes shows that the rendered text carries only the two ends and not
  // the 10 MiB.
  EXPECT_LT(text.size(), 3 * kExcerptBytes);
  EXPECT_NE(text.find("-- stderr: 10485760 bytes, the first 2048 and the last 2048 shown --\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n-- 10481664 bytes left out --\n"), std::string::npos);
}

TEST(AppendToolRunText, TellsHowTheRunEndedAfterItsExitCode) {
  std::string text;
  // No exit_code is set, so the "none" line appears; "part" lacks a line feed, so the note follows
  // it.
  append_tool_run_text(text, "golden_x", 2,
                       {.command = "kiv list",
                        .home = "/tmp/h",
                        .ended = "killed by signal 11 (SIGSEGV), core dumped",
                        .out = excerpt_of("part")});
  EXPECT_EQ(text,
            "== golden_x: tool run 2 ==\n"
            "command: kiv list\n"
            "home: /tmp/h\n"
            "stdin: closed\n"
            "exit code: none, the tool did not exit normally\n"
            "ended: killed by signal 11 (SIGSEGV), core dumped\n"
            "-- stdout: 4 bytes --\n"
            "| part\n"
            "\\ no line feed at the end\n"
            "-- stderr: empty --\n");
}

TEST(AppendToolRunText, SaysHowAnInterruptionEndedTheRun) {
  // The line names the way the run was ended, before what it wrote.
  const std::pair<CutShort, std::string> rows[] = {
      {CutShort::kNo, ""},
      {CutShort::kEnded, "interrupted: the run was cut short; its output until then\n"},
      {CutShort::kEndedAtOnce,
       "interrupted: the run started too late to be told of the interruption and was ended at "
       "once; its output until then\n"},
      {CutShort::kKilled,
       "interrupted: the run was cut short, and killed after the grace period or at a second "
       "interruption; its output until then\n"},
  };
  for (const auto& [how, line] : rows) {
    std::string text;
    // The kNo row expects nothing between "stdin: closed" and "exit code: 1", since kNo adds no
    // line.
    append_tool_run_text(text, "golden_x", 1, {.command = "kiv", .cut_short = how, .exit_code = 1});
    EXPECT_EQ(text, "== golden_x: tool run 1 ==\ncommand: kiv\nstdin: closed\n" + line +
                        "exit code: 1\n-- stdout: empty --\n-- stderr: empty --\n");
  }
}

// On Windows -1 is what a tool's `return -1` exits with.
TEST(AppendToolRunText, AnExitCodeOfMinusOneIsAnExitCode) {
  std::string text;
  append_tool_run_text(text, "golden_x", 1,
                       {.command = "kiv list", .exit_code = -1, .ended = "exited with code -1"});
  EXPECT_NE(text.find("\nexit code: -1\nended: exited with code -1\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("did not exit normally"), std::string::npos) << text;
}

TEST(EarlierAbnormalRunsText, NamesEachRunBeforeTheLastThatDidNotExit) {
  const ToolRunRecord crashed{.command = "kiv setup recvr",
                              .ended = "killed by signal 6 (SIGABRT)",
                              .abnormal_end = "killed by signal 6 (SIGABRT)"};
  const ToolRunRecord exited{.command = "kiv list", .exit_code = 1};
  // Runs 1 and 3 are named. Run 4 also crashed but is the last, so it is skipped, and run 2 exited
  // on its own.
  const ToolRunRecord runs[] = {crashed, exited, crashed, crashed};
  EXPECT_EQ(earlier_abnormal_runs_text(runs),
            "an earlier run did not exit normally: tool run 1 (kiv setup recvr), killed by signal "
            "6 (SIGABRT)\n"
            "an earlier run did not exit normally: tool run 3 (kiv setup recvr), killed by signal "
            "6 (SIGABRT)\n");
  // The last run is the one the report shows the failure of.
  const ToolRunRecord last_only[] = {exited, crashed};
  // A lone abnormal run that is also the last one gives nothing.
  EXPECT_EQ(earlier_abnormal_runs_text(last_only), "");
  EXPECT_EQ(earlier_abnormal_runs_text({}), "");
}

}  // namespace
}  // namespace harness
