/*
 * Tests of Report that drive it as the runner would and compare its text with libtest's layout.
 * Each test builds a Report over a string stream (or a buffer that counts flushes), then calls
 * begin, case_started, case_finished, the notices and end in the order the run makes them. The
 * helpers below build results and tool-run records. Where a test needs a record's layout, it takes
 * it from tool_runs_text or append_tool_run_text, so these tests pin where records go rather than
 * how each one is laid out.
 */
#include "harness/report.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <sstream>
#include <string_view>
#include <vector>

namespace harness {
namespace {

using namespace std::chrono_literals;

// A passing result with an empty message and nothing in the trailing braced member; tests that
// need tool runs assign result.runs afterwards.
CaseResult passed(std::string_view name, std::chrono::nanoseconds duration) {
  return {name, CaseOutcome::kPassed, "", duration, {}};
}
CaseResult failed(std::string_view name, std::string message, std::chrono::nanoseconds duration) {
  return {name, CaseOutcome::kFailed, std::move(message), duration, {}};
}
CaseResult interrupted(std::string_view name, std::chrono::nanoseconds duration) {
  return {name, CaseOutcome::kInterrupted, "", duration, {}};
}

// Runs a whole run with no live notices: begin is told results.size(), so every selected case has
// a result and none is left not run. The fixed 50ms elapsed makes each summary end "finished in
// 0.05s".
std::string report_of(const std::vector<CaseResult>& results, std::size_t filtered_out,
                      bool colour = false, std::optional<std::uint64_t> seed = {}) {
  std::ostringstream out;
  Report report(out, {.colour = colour}, 60s);
  report.begin(results.size(), seed);
  for (const CaseResult& result : results)
    report.case_finished(result);
  report.end({.results = results, .filtered_out = filtered_out, .elapsed = 50ms});
  return out.str();
}

// Every record gets the same home; out and err go through excerpt_of as the harness stores them,
// so byte counts and escapes in the report come from the excerpt.
ToolRunRecord record(std::string command, std::int32_t exit_code, std::string_view out,
                     std::string_view err) {
  return {.command = std::move(command),
          .home = "/tmp/home",
          .exit_code = exit_code,
          .out = excerpt_of(out),
          .err = excerpt_of(err)};
}

// Five results: 2 pass and 3 fail, with 3 filtered out. The failure blocks keep result order (d
// before b), but the names under the second "failures:" are sorted (b, d, e). golden_e, whose
// message is empty, gets no stdout block yet is still named. golden_b's trailing line feed is not
// doubled: its block ends with the same two blank lines as any other.
TEST(Report, FailuresAreListedWholeInOrderWithTheCounts) {
  std::vector<CaseResult> results = {
      passed("golden_a", 10ms),
      failed("golden_d", "first line\n  second line\n\nlast line", 1234ms),
      passed("golden_c", 0ms),
      failed("golden_b", "ends with a newline\n", 4ms),
      failed("golden_e", "", 5ms),
  };
  // Between the blocks a single blank line follows each message; after the last block, one more
  // blank line comes before the name list.
  EXPECT_EQ(report_of(results, 3),
            "\n"
            "running 5 tests\n"
            "test golden_a ... ok\n"
            "test golden_d ... FAILED\n"
            "test golden_c ... ok\n"
            "test golden_b ... FAILED\n"
            "test golden_e ... FAILED\n"
            "\n"
            "failures:\n"
            "\n"
            "---- golden_d stdout ----\n"
            "\n"
            "first line\n"
            "  second line\n"
            "\n"
            "last line\n"
            "\n"
            "---- golden_b stdout ----\n"
            "\n"
            "ends with a newline\n"
            "\n"
            "\n"
            "failures:\n"
            "    golden_b\n"
            "    golden_d\n"
            "    golden_e\n"
            "\n"
            "test result: FAILED. 2 passed; 3 failed; 0 ignored; 0 measured; 3 filtered out; "
            "finished in 0.05s\n"
            "\n");
}

// One case is "1 test" in the singular and a pass writes "ok.", with no failures part.
TEST(Report, PassingRunHasNoFailuresSection) {
  EXPECT_EQ(
      report_of({passed("only", 20ms)}, 0),
      "\n"
      "running 1 test\n"
      "test only ... ok\n"
      "\n"
      "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in "
      "0.05s\n\n");
  // With no cases at all, begin and end still write the header and a full summary carrying the
  // filtered-out count.
  EXPECT_EQ(
      report_of({}, 7),
      "\n"
      "running 0 tests\n"
      "\n"
      "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 7 filtered out; finished in "
      "0.05s\n\n");
}

// No begin is called, so only the case lines appear. 1234567us rounds to 1.235s, and every time
// has three decimals, 0ms included.
TEST(Report, ReportTimeGivesEachResultLineLibtestsTime) {
  std::ostringstream out;
  Report report(out, {.report_time = true}, 60s);
  report.case_finished(passed("golden_a", 30ms));
  report.case_finished(failed("golden_b", "boom", 1234567us));
  report.case_finished(interrupted("golden_c", 0ms));
  EXPECT_EQ(out.str(),
            "test golden_a ... ok <0.030s>\n"
            "test golden_b ... FAILED <1.235s>\n"
            "test golden_c ... interrupted <0.000s>\n");
}

// libtest's summary counts every selected case as passed, failed or ignored;
// the line after it tells the interrupted and not-run cases apart.
TEST(Report, InterruptedAndNotRunCasesAreCountedAsLibtestsAndNamed) {
  // counts is the middle of the summary and breakdown the line after it. In the first row, 1 pass,
  // 1 interrupted and 2 not run give "1 passed; 1 failed; 2 ignored", then "1 interrupted; 2 not
  // run".
  struct Row {
    std::vector<CaseResult> results;
    std::vector<std::string_view> not_run;
    const char* counts;
    const char* breakdown;
  };
  // The last row has no interrupted case, so the breakdown names only the non-zero count, "1 not
  // run".
  const Row rows[] = {
      {{passed("golden_a", 10ms), interrupted("golden_b", 2500ms)},
       {"golden_c", "golden_d"},
       "1 passed; 1 failed; 2 ignored",
       "1 interrupted; 2 not run\n"},
      {{passed("golden_a", 10ms), interrupted("golden_b", 2500ms)},
       {},
       "1 passed; 1 failed; 0 ignored",
       "1 interrupted\n"},
      {{failed("golden_a", "boom", 10ms)},
       {"golden_c"},
       "0 passed; 1 failed; 1 ignored",
       "1 not run\n"},
  };
  for (const Row& row : rows) {
    std::ostringstream out;
    Report report(out, {}, 60s);
    // The selected count is the cases with results plus those not run, as RunEnd requires.
    report.begin(row.results.size() + row.not_run.size(), std::nullopt);
    for (const CaseResult& result : row.results)
      report.case_finished(result);
    report.end({.results = row.results,
                .not_run = row.not_run,
                .not_run_reason = "the run was interrupted",
                .filtered_out = 1,
                .elapsed = 50ms});
    const std::string text = out.str();
    // Builds the expected "not run" list, each name indented four spaces like the failure names;
    // it stays empty when no case was left unrun.
    std::string not_run;
    if (!row.not_run.empty()) {
      not_run = "\nnot run (the run was interrupted):\n";
      for (std::string_view name : row.not_run)
        not_run += "    " + std::string(name) + "\n";
    }
    EXPECT_TRUE(text.ends_with(not_run + "\ntest result: FAILED. " + row.counts +
                               "; 0 measured; 1 filtered out; finished in 0.05s\n" + row.breakdown +
                               "\n"))
        << text;
    // An interrupted case is no failure of its own: it is not among them.
    EXPECT_EQ(text.find("    golden_b\n"), std::string::npos) << text;
  }
  // An interrupted case's line reads "interrupted", and with colour that word alone is wrapped in
  // yellow (33).
  std::vector<CaseResult> results = {interrupted("golden_b", 2500ms)};
  const std::string text = report_of(results, 0);
  EXPECT_NE(text.find("test golden_b ... interrupted\n"), std::string::npos) << text;
  EXPECT_NE(report_of(results, 0, true).find("golden_b ... \x1b[33minterrupted\x1b[0m"),
            std::string::npos);
}

// The message is written whole, its indented lines kept. The records of its tool runs follow after
// one blank line.
TEST(Report, FailureShowsItsMessageWholeThenItsToolRuns) {
  CaseResult result = failed("golden_setup", "exit code mismatch\n  left: 3\n right: 0", 0ms);
  result.runs = {record("kiv setup testid", 3, "", "oops: no state dir\n"),
                 record("kiv list", -1, "partial", "")};
  std::ostringstream out;
  Report report(out, {}, 60s);
  // end alone, with no begin, writes no "running" header, so the text opens with the failures
  // part.
  report.end({.results = {&result, 1}, .elapsed = 0ms});
  EXPECT_EQ(out.str(),
            "\nfailures:\n"
            "\n"
            "---- golden_setup stdout ----\n"
            "\n"
            "exit code mismatch\n"
            "  left: 3\n"
            " right: 0\n"
            "\n" +
                tool_runs_text(result.name, result.runs) +
                "\n"
                "\n"
                "failures:\n"
                "    golden_setup\n"
                "\n"
                "test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
                "finished in 0.00s\n"
                "\n");
}

// As libtest's --show-output: every passing case is listed, and those with
// tool runs show them first.
TEST(Report, PassingCasesRunsAreShownOnlyWithShowOutput) {
  // golden_b has a tool run and gets a stdout block; golden_a has none, so it appears only in the
  // sorted name list.
  CaseResult with_runs = passed("golden_b", 0ms);
  with_runs.runs = {record("kiv list", 0, "none\n", "")};
  const std::vector<CaseResult> results = {with_runs, passed("golden_a", 0ms)};
  // Without show_output, "successes:" must not appear anywhere; with it, the successes part opens
  // the text written by end.
  for (bool show : {false, true}) {
    std::ostringstream out;
    Report report(out, {.show_output = show}, 60s);
    report.end({.results = results, .elapsed = 0ms});
    const std::string successes = "\nsuccesses:\n\n---- golden_b stdout ----\n\n" +
                                  tool_runs_text(with_runs.name, with_runs.runs) +
                                  "\n\nsuccesses:\n    golden_a\n    golden_b\n\ntest result: ok.";
    EXPECT_EQ(out.str().starts_with(successes), show) << out.str();
    EXPECT_EQ(out.str().find("successes:") != std::string::npos, show) << out.str();
  }
}

// With nocapture, each record is written as case_tool_run reports it, numbered per case from 1 (i
// + 1). The failure block at the end then holds only the message.
TEST(Report, NocaptureShowsEachRunAsItEndsAndNotAgain) {
  CaseResult result = failed("golden_a", "boom", 0ms);
  result.runs = {record("kiv a", 1, "", ""), record("kiv b", 2, "", "")};
  std::ostringstream out;
  Report report(out, {.nocapture = true}, 60s);
  std::string live;
  for (std::size_t i = 0; i < result.runs.size(); ++i) {
    report.case_tool_run("golden_a", result.runs[i]);
    append_tool_run_text(live, "golden_a", i + 1, result.runs[i]);
  }
  EXPECT_EQ(out.str(), live);
  report.end({.results = {&result, 1}, .elapsed = 0ms});
  // Checks just what end adds after the live records: the message "boom" with no records repeated.
  EXPECT_EQ(out.str().substr(live.size()),
            "\nfailures:\n\n---- golden_a stdout ----\n\nboom\n\n\nfailures:\n    golden_a\n"
            "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
}

// With one case at a time libtest writes a case's line as it starts, and its
// outcome as it ends. Nothing may run into the open line: a notice ends it,
// and the case's whole line is written again once it ends.
TEST(Report, OneAtATimeOpensEachLineAsItsCaseStarts) {
  // Expected sequence: golden_a's line is opened and completed in place. The held-output notice
  // first ends golden_b's open line with a bare line feed, and golden_b's whole line is then
  // written again. golden_c's live record does the same.
  CaseResult record_case = failed("golden_c", "boom", 0ms);
  record_case.runs = {record("kiv c", 1, "", "")};
  std::ostringstream out;
  Report report(out, {.nocapture = true, .one_at_a_time = true}, 60s);
  report.case_started("golden_a");
  EXPECT_EQ(out.str(), "test golden_a ... ");
  report.case_finished(passed("golden_a", 0ms));
  report.case_started("golden_b");
  report.case_output_held("golden_b", "kiv b", 5s);
  report.case_finished(passed("golden_b", 0ms));
  report.case_started("golden_c");
  report.case_tool_run("golden_c", record_case.runs[0]);
  report.case_finished(record_case);
  report.case_started("golden_d");
  std::string live;
  append_tool_run_text(live, "golden_c", 1, record_case.runs[0]);
  EXPECT_EQ(out.str(),
            "test golden_a ... ok\n"
            "test golden_b ... \n"
            "golden_b has waited 5 seconds for output held open after its command ended: kiv b\n"
            "test golden_b ... ok\n"
            "test golden_c ... \n" +
                live +
                "test golden_c ... FAILED\n"
                "test golden_d ... ");
  // A line left open when the run ends (a case that never reported) is ended.
  const std::size_t before = out.str().size();
  // golden_d's line is still open at the end. The first line feed closes it, and the second is the
  // usual blank line before the summary, which is "ok." because the results are empty.
  report.end({.elapsed = 0ms});
  EXPECT_TRUE(out.str().substr(before).starts_with("\n\ntest result: ok.")) << out.str();

  // Terse writes nothing as a case starts.
  std::ostringstream terse_out;
  // Terse writes a character only as a case ends, so case_started leaves the stream empty.
  Report terse(terse_out, {.terse = true, .one_at_a_time = true}, 60s);
  terse.case_started("golden_a");
  EXPECT_EQ(terse_out.str(), "");
}

TEST(Report, TextIsEscapedSoThatAToolCannotForgeOrReorderIt) {
  CaseResult result =
      failed("golden_a", "esc \x1b[31m rlo \xe2\x80\xae lit \\x1b path C:\\kiv", 0ms);
  result.runs = {record("kiv", 0, "\x01 \xff", "")};
  std::ostringstream out;
  Report report(out, {}, 60s);
  report.end({.results = {&result, 1}, .elapsed = 0ms});
  EXPECT_NE(out.str().find("esc \\x1b[31m rlo \\u{202e} lit \\\\x1b path C:\\kiv\n"),
            std::string::npos)
      << out.str();
  // The record's bytes 0x01 and invalid 0xff are each escaped as \xNN, and the header counts the 3
  // raw bytes, not the escaped text.
  EXPECT_NE(out.str().find("-- stdout: 3 bytes --\n| \\x01 \\xff\n"), std::string::npos)
      << out.str();
}

// A file name with a line break would split the home's listing into a line
// of its own, which could pass for another entry: it is escaped as the other
// control bytes of a name are, and a name holding the escape's own text
// keeps its backslash apart.
TEST(Report, ANameInAHomesListingStaysOnItsLine) {
  // The first name holds a line feed that would otherwise start a line looking like a further
  // "file" entry. The second name holds literal "\x0a" text and a carriage return.
  CaseResult result = failed("golden_a", "boom", 0ms);
  result.homes = {
      {.home = "/tmp/.tmpAb12Cd",
       .entries = {{.path = "a\n  file  forged", .kind = HomeEntry::Kind::kFile, .size = 5},
                   {.path = "lit\\x0a\r", .kind = HomeEntry::Kind::kDirectory}},
       .total = 2}};
  std::ostringstream out;
  Report report(out, {}, 60s);
  report.end({.results = {&result, 1}, .elapsed = 0ms});
  // The file's line feed becomes \x0a, and the carriage return becomes \x0d. The literal backslash
  // before x0a is doubled, so it cannot pass for the escape. Files show their size and directories
  // are tagged "dir".
  EXPECT_NE(out.str().find("home /tmp/.tmpAb12Cd held 2 entries when the case ended:\n"
                           "  file  a\\x0a  file  forged (5 bytes)\n"
                           "  dir   lit\\\\x0a\\x0d\n"),
            std::string::npos)
      << out.str();
}

// libtest's terse rows: a character a passing case; a failed case on a line
// of its own, after the count so far when the row has characters; the count
// after every 87 characters; the row ended by what follows.
TEST(Report, TerseIsLibtests) {
  // Each row lists one outcome character per case and the expected text after the "running"
  // header.
  struct Row {
    const char* name;
    // p passed, f failed, i interrupted.
    std::string outcomes;
    std::string expected;
  };
  // 87 is the width at which libtest closes a row with its count.
  const std::string row87(87, '.');
  // For "pfpppfppp": c0's dot, then " 1/9" closes the row before c1's FAILED line. Three more dots
  // come before " 5/9" and c5's line, then three dots left open until end's leading line feed ends
  // them. When a failure comes first, no count is written, because the row is empty. With 89
  // passes, the 87th character is followed by " 87/89", and the last two dots start a new row.
  const Row rows[] = {
      {"passing", "ppp", "...\ntest result: ok."},
      {"the reference's failing run", "pfpppfppp",
       ". 1/9\nc1 --- FAILED\n... 5/9\nc5 --- FAILED\n...\nfailures:\n"},
      {"a failure first", "fp", "c0 --- FAILED\n.\nfailures:\n"},
      {"a failure last", "pf", ". 1/2\nc1 --- FAILED\n\nfailures:\n"},
      {"interrupted", "pi", ". 1/2\nc1 --- interrupted\n\ntest result: FAILED."},
      {"a full row", std::string(89, 'p'), row87 + " 87/89\n..\ntest result: ok."},
      {"a full row, then a failure", std::string(87, 'p') + "f",
       row87 + " 87/88\nc87 --- FAILED\n\nfailures:\n"},
  };
  // Names are "c" and the index, so each failure line's name shows its position in the run.
  for (const Row& row : rows) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < row.outcomes.size(); ++i)
      names.push_back("c" + std::to_string(i));
    std::vector<CaseResult> results;
    for (std::size_t i = 0; i < row.outcomes.size(); ++i) {
      switch (row.outcomes[i]) {
        case 'p': results.push_back(passed(names[i], 0ms)); break;
        case 'f': results.push_back(failed(names[i], "boom", 0ms)); break;
        default: results.push_back(interrupted(names[i], 0ms)); break;
      }
    }
    std::ostringstream out;
    Report report(out, {.terse = true}, 60s);
    report.begin(results.size(), std::nullopt);
    for (const CaseResult& result : results)
      report.case_finished(result);
    report.end({.results = results, .elapsed = 0ms});
    const std::string head = "\nrunning " + std::to_string(results.size()) + " tests\n";
    EXPECT_TRUE(out.str().starts_with(head + row.expected)) << row.name << ":\n" << out.str();
  }
}

// A notice while a row of characters is open first ends the row with a line feed. The final "."
// stays open because nothing follows it.
TEST(Report, TerseEndsItsRowForANotice) {
  std::ostringstream out;
  Report report(out, {.terse = true}, 60s);
  report.begin(3, std::nullopt);
  report.case_finished(passed("a", 0ms));
  report.case_slow("b");
  report.case_finished(passed("b", 0ms));
  report.case_output_held("c", "kiv c", 5s);
  report.case_finished(passed("c", 0ms));
  EXPECT_EQ(out.str(),
            "\nrunning 3 tests\n.\ntest b has been running for over 60 seconds\n.\n"
            "c has waited 5 seconds for output held open after its command ended: kiv c\n.");
}

// The largest 64-bit seed is written in full decimal after the count, in the header line.
TEST(Report, ShuffledRunGivesItsSeedFirst) {
  EXPECT_TRUE(report_of({passed("a", 0ms)}, 0, false, 18446744073709551615u)
                  .starts_with("\nrunning 1 test (shuffle seed: 18446744073709551615)\n"));
}

// Without colour no ESC byte appears anywhere. With it, "ok" is green (32) and "FAILED" red (31),
// both in case lines and in the summary's word.
TEST(Report, ColoursOnlyWhenAsked) {
  std::vector<CaseResult> results = {passed("a", 0ms), failed("b", "boom", 0ms)};
  std::string plain = report_of(results, 0, false);
  EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;

  std::string coloured = report_of(results, 0, true);
  EXPECT_NE(coloured.find("test a ... \x1b[32mok\x1b[0m\n"), std::string::npos);
  EXPECT_NE(coloured.find("test b ... \x1b[31mFAILED\x1b[0m\n"), std::string::npos);
  EXPECT_NE(coloured.find("test result: \x1b[31mFAILED\x1b[0m. 1 passed"), std::string::npos);
  EXPECT_NE(report_of({passed("a", 0ms)}, 0, true).find("test result: \x1b[32mok\x1b[0m."),
            std::string::npos);
}

// The threshold is written in seconds: 60s gives "60 seconds", 50ms gives "0.05 seconds" and 1s
// the singular "1 second". Colour is on, yet the notice carries no escapes.
TEST(Report, SlowNoticeGivesTheThresholdInSeconds) {
  struct Row {
    std::chrono::nanoseconds threshold;
    const char* line;
  };
  const Row rows[] = {
      {60s, "test golden_x has been running for over 60 seconds\n"},
      {50ms, "test golden_x has been running for over 0.05 seconds\n"},
      {1s, "test golden_x has been running for over 1 second\n"},
  };
  for (const Row& row : rows) {
    std::ostringstream out;
    Report(out, {.colour = true}, row.threshold).case_slow("golden_x");
    EXPECT_EQ(out.str(), row.line);
  }
}

TEST(Report, SlowNoticeNamesTheRunStillGoingAndForHowLong) {
  std::ostringstream out;
  // As the expected line shows, the running command carries its text, its run number (2) and its
  // time so far. 58120ms is written as "58.12s", and the ESC in the command is escaped.
  const RunningCommand running{"kiv live \x1b", 2, 58120ms};
  Report(out, {}, 60s).case_slow("golden_x", &running);
  EXPECT_EQ(
      out.str(),
      "test golden_x has been running for over 60 seconds; its tool run 2 has been running for "
      "58.12s: kiv live \\x1b\n");
}

// The command is written as given, quotes and Windows backslash kept, with only the ESC escaped;
// 1s gives the singular "second".
TEST(Report, HeldOutputNoticeNamesTheCaseTheCommandAndTheWait) {
  std::ostringstream out;
  Report report(out, {}, 60s);
  report.case_output_held("golden_x", "kiv setup 'a b'", 5s);
  report.case_output_held("golden_y", "C:\\kiv.exe list \x1b", 1s);
  EXPECT_EQ(out.str(),
            "golden_x has waited 5 seconds for output held open after its command ended: "
            "kiv setup 'a b'\n"
            "golden_y has waited 1 second for output held open after its command ended: "
            "C:\\kiv.exe list \\x1b\n");
}

// Counts flushes, to show that each line leaves the process as it is written
// and not when the run ends.
struct FlushCounter : std::stringbuf {
  // Bumped each time std::ostream::flush asks the buffer to sync.
  int flushes = 0;
  // Calls the base sync too, so the buffered text still lands in str().
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

// One flush is expected for begin, one per finished case and one per notice. The second Report
// shares the stream, so its opened line adds the fourth flush. end writes several lines, so only
// at least one further flush is required.
TEST(Report, FlushesEveryLine) {
  FlushCounter buffer;
  std::ostream out(&buffer);
  Report report(out, {}, 60s);
  report.begin(2, std::nullopt);
  EXPECT_EQ(buffer.flushes, 1);
  report.case_finished(passed("a", 0ms));
  EXPECT_EQ(buffer.flushes, 2);
  report.case_slow("b");
  EXPECT_EQ(buffer.flushes, 3);
  // A line opened as its case starts is seen at once too.
  Report one_at_a_time(out, {.one_at_a_time = true}, 60s);
  one_at_a_time.case_started("c");
  EXPECT_EQ(buffer.flushes, 4);
  std::vector<CaseResult> results = {passed("a", 0ms), failed("b", "boom", 0ms)};
  report.end({.results = results, .elapsed = 0ms});
  EXPECT_GE(buffer.flushes, 5);
  EXPECT_TRUE(buffer.str().ends_with("finished in 0.00s\n\n"));
}

}  // namespace
}  // namespace harness

namespace harness {
namespace {

// What the suite says of the run (with --bless, its golden files) stands
// around the summary: its text before the summary line, its lines after it
// and before the re-run line, the summary staying libtest's own line.
TEST(Report, TheSuitesWordsComeBeforeTheSummaryAndItsLinesAfterBeforeTheReRunLine) {
  using namespace std::chrono_literals;
  // This local is named failed like the helper above and hides it inside this test. Its
  // beside_message is shown after the message, set apart by a blank line.
  CaseResult failed{"golden_b", CaseOutcome::kFailed, "m", 0s, {}};
  failed.beside_message = "golden file: g/b.exitcode\n";
  const std::vector<CaseResult> results = {failed};
  std::ostringstream out;
  Report report(out, {}, 60s);
  // The suite's words are given unescaped, and the report escapes them: the ESC in before_summary
  // and in the second after_summary line each come out as \x1b.
  report.end({.results = results,
              .elapsed = 50ms,
              .suite_words = {.before_summary = "\nwritten:\n    a\x1b\n",
                              .after_summary = {"wrote 1 file", "then \x1b"}},
              .rerun = "./golden_kiv --exact golden_b"});
  // Expected order: the failure names, then the suite's text before the summary, then the summary
  // and a blank line. The suite's lines follow, and the re-run line comes last.
  const std::string text = out.str();
  EXPECT_NE(
      text.find("---- golden_b stdout ----\n\nm\n\ngolden file: g/b.exitcode\n\n\nfailures:\n"),
      std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with(
      "    golden_b\n"
      "\nwritten:\n    a\\x1b\n"
      "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
      "finished in 0.05s\n"
      "\n"
      "wrote 1 file\n"
      "then \\x1b\n"
      "to run the failed cases again: ./golden_kiv --exact golden_b\n"))
      << text;
}

// The line after --fail-fast or an interruption also names the cases never
// run, and its words say so.
TEST(Report, TheReRunLineSaysWhenItNamesCasesThatNeverRan) {
  using namespace std::chrono_literals;
  // The rows cover failures alone, failures with cases not run, and cases not run after a pass.
  // For example, a failure plus two not run reads "to run the failed cases again, and the 2 not
  // run: ", and one not run reads "to run the 1 case not run: ".
  const std::vector<CaseResult> failed = {{"golden_a", CaseOutcome::kFailed, "m", 0s, {}}};
  const std::vector<CaseResult> passed = {{"golden_a", CaseOutcome::kPassed, "", 0s, {}}};
  const std::vector<std::string_view> one = {"golden_b"};
  const std::vector<std::string_view> two = {"golden_b", "golden_c"};
  struct Row {
    std::span<const CaseResult> results;
    std::span<const std::string_view> not_run;
    std::string intro;
  };
  const Row rows[] = {
      {failed, {}, "to run the failed cases again: "},
      {failed, two, "to run the failed cases again, and the 2 not run: "},
      {passed, one, "to run the 1 case not run: "},
      {passed, two, "to run the 2 cases not run: "},
  };
  for (const Row& row : rows) {
    std::ostringstream out;
    Report report(out, {}, 60s);
    // No elapsed is given, so it is zero; only the wording before the re-run command is checked.
    report.end({.results = row.results, .not_run = row.not_run, .rerun = "./s --exact x"});
    EXPECT_TRUE(out.str().ends_with("\n" + row.intro + "./s --exact x\n")) << out.str();
  }
}

}  // namespace
}  // namespace harness
