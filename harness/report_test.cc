#include "harness/report.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace harness {
namespace {

using namespace std::chrono_literals;

CaseResult passed(std::string_view name, std::chrono::nanoseconds duration) {
  return {name, CaseOutcome::kPassed, "", duration, {}};
}
CaseResult failed(std::string_view name, std::string message, std::chrono::nanoseconds duration) {
  return {name, CaseOutcome::kFailed, std::move(message), duration, {}};
}
CaseResult interrupted(std::string_view name, std::chrono::nanoseconds duration) {
  return {name, CaseOutcome::kInterrupted, "", duration, {}};
}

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

ToolRunRecord record(std::string command, std::int32_t exit_code, std::string_view out,
                     std::string_view err) {
  return {.command = std::move(command),
          .home = "/tmp/home",
          .exit_code = exit_code,
          .out = excerpt_of(out),
          .err = excerpt_of(err)};
}

TEST(Report, FailuresAreListedWholeInOrderWithTheCounts) {
  std::vector<CaseResult> results = {
      passed("golden_a", 10ms),
      failed("golden_b", "first line\n  second line\n\nlast line", 1234ms),
      passed("golden_c", 0ms),
      failed("golden_d", "ends with a newline\n", 4ms),
      failed("golden_e", "", 5ms),
  };
  EXPECT_EQ(report_of(results, 3),
            "running 5 cases\n"
            "test golden_a ... ok (0.01s)\n"
            "test golden_b ... FAILED (1.23s)\n"
            "test golden_c ... ok (0.00s)\n"
            "test golden_d ... FAILED (0.00s)\n"
            "test golden_e ... FAILED (0.01s)\n"
            "\n"
            "failures:\n"
            "\n"
            "---- golden_b ----\n"
            "first line\n"
            "  second line\n"
            "\n"
            "last line\n"
            "\n"
            "---- golden_d ----\n"
            "ends with a newline\n"
            "\n"
            "---- golden_e ----\n"
            "\n"
            "failures:\n"
            "    golden_b\n"
            "    golden_d\n"
            "    golden_e\n"
            "\n"
            "test result: FAILED. 2 passed; 3 failed; 0 ignored; 0 measured; 3 filtered out; "
            "finished in 0.05s\n");
}

TEST(Report, PassingRunHasNoFailuresSection) {
  EXPECT_EQ(
      report_of({passed("only", 20ms)}, 0),
      "running 1 case\n"
      "test only ... ok (0.02s)\n"
      "\n"
      "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in "
      "0.05s\n");
  EXPECT_EQ(
      report_of({}, 7),
      "running 0 cases\n"
      "\n"
      "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 7 filtered out; finished in "
      "0.05s\n");
}

TEST(Report, InterruptedAndNotRunCasesAreCountedAndNamed) {
  std::vector<CaseResult> results = {passed("golden_a", 10ms), interrupted("golden_b", 2500ms)};
  const std::vector<std::string_view> not_run = {"golden_c", "golden_d"};
  std::ostringstream out;
  Report report(out, {}, 60s);
  report.begin(4, std::nullopt);
  for (const CaseResult& result : results)
    report.case_finished(result);
  report.end({.results = results,
              .not_run = not_run,
              .not_run_reason = "the run was interrupted",
              .filtered_out = 1,
              .elapsed = 50ms});
  EXPECT_EQ(out.str(),
            "running 4 cases\n"
            "test golden_a ... ok (0.01s)\n"
            "test golden_b ... interrupted (2.50s)\n"
            "\n"
            "not run (the run was interrupted):\n"
            "    golden_c\n"
            "    golden_d\n"
            "\n"
            "test result: FAILED. 1 passed; 0 failed; 0 ignored; 0 measured; 1 filtered out; "
            "1 interrupted; 2 not run; finished in 0.05s\n");
  EXPECT_NE(report_of(results, 0, true).find("golden_b ... \x1b[33minterrupted\x1b[0m"),
            std::string::npos);
}

TEST(Report, FailureShowsItsMessageWholeThenItsToolRunsUnderHeadersOfTheirOwn) {
  CaseResult result = failed("golden_setup", "exit code mismatch\n  left: 3\n right: 0", 0ms);
  result.runs = {record("kiv setup testid", 3, "", "oops: no state dir\n"),
                 record("kiv list", -1, "partial", "")};
  std::ostringstream out;
  Report report(out, {}, 60s);
  report.end({.results = {&result, 1}, .elapsed = 0ms});
  EXPECT_EQ(out.str(),
            "\nfailures:\n"
            "\n"
            "---- golden_setup ----\n"
            "exit code mismatch\n"
            "  left: 3\n"
            " right: 0\n"
            "\n"
            "---- golden_setup: tool run 1 ----\n"
            "command: kiv setup testid\n"
            "home: /tmp/home\n"
            "exit code: 3\n"
            "-- stdout: empty --\n"
            "-- stderr: 19 bytes --\n"
            "oops: no state dir\n"
            "\n"
            "---- golden_setup: tool run 2 ----\n"
            "command: kiv list\n"
            "home: /tmp/home\n"
            "exit code: none, the tool did not exit normally\n"
            "-- stdout: 7 bytes --\n"
            "partial\n"
            "-- stderr: empty --\n"
            "\n"
            "failures:\n"
            "    golden_setup\n"
            "\n"
            "test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n");
}

TEST(Report, PassingCasesRunsAreShownOnlyWithShowOutput) {
  CaseResult result = passed("golden_a", 0ms);
  result.runs = {record("kiv list", 0, "none\n", "")};
  for (bool show : {false, true}) {
    std::ostringstream out;
    Report report(out, {.show_output = show}, 60s);
    report.end({.results = {&result, 1}, .elapsed = 0ms});
    EXPECT_EQ(
        out.str().find("---- golden_a: tool run 1 ----\ncommand: kiv list\n") != std::string::npos,
        show)
        << out.str();
    EXPECT_EQ(out.str().find("\nsuccesses:\n    golden_a\n") != std::string::npos, show);
  }
}

TEST(Report, NocaptureShowsEachRunAsItEndsAndNotAgain) {
  CaseResult result = failed("golden_a", "boom", 0ms);
  result.runs = {record("kiv a", 1, "", ""), record("kiv b", 2, "", "")};
  std::ostringstream out;
  Report report(out, {.nocapture = true}, 60s);
  for (const ToolRunRecord& run : result.runs)
    report.case_tool_run("golden_a", run);
  const std::string live = out.str();
  EXPECT_TRUE(live.starts_with("---- golden_a: tool run 1 ----\ncommand: kiv a\n")) << live;
  EXPECT_NE(live.find("---- golden_a: tool run 2 ----\ncommand: kiv b\n"), std::string::npos);
  report.end({.results = {&result, 1}, .elapsed = 0ms});
  EXPECT_NE(out.str().find("---- golden_a ----\nboom\n\nfailures:\n"), std::string::npos)
      << out.str();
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
  EXPECT_NE(out.str().find("-- stdout: 3 bytes --\n\\x01 \\xff\n"), std::string::npos) << out.str();
}

TEST(Report, TerseGivesACharacterACaseAndCountsEveryLine) {
  std::vector<CaseResult> results;
  for (int i = 0; i < 89; ++i)
    results.push_back(passed("a", 0ms));
  results[1] = failed("b", "boom", 0ms);
  results[2] = interrupted("c", 0ms);
  std::ostringstream out;
  Report report(out, {.terse = true}, 60s);
  report.begin(results.size(), std::nullopt);
  for (const CaseResult& result : results)
    report.case_finished(result);
  report.case_slow("d");
  report.end({.results = results, .elapsed = 0ms});
  const std::string text = out.str();
  EXPECT_TRUE(
      text.starts_with("running 89 cases\n.FI" + std::string(85, '.') + " 88/89\n.\n" +
                       "d has been running for over 60 seconds\n\nfailures:\n\n---- b ----\n"))
      << text;
}

TEST(Report, ShuffledRunGivesItsSeedFirst) {
  EXPECT_TRUE(report_of({passed("a", 0ms)}, 0, false, 18446744073709551615u)
                  .starts_with("running 1 case, shuffle seed: 18446744073709551615\n"));
}

TEST(Report, ColoursOnlyWhenAsked) {
  std::vector<CaseResult> results = {passed("a", 0ms), failed("b", "boom", 0ms)};
  std::string plain = report_of(results, 0, false);
  EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;

  std::string coloured = report_of(results, 0, true);
  EXPECT_NE(coloured.find("test a ... \x1b[32mok\x1b[0m (0.00s)\n"), std::string::npos);
  EXPECT_NE(coloured.find("test b ... \x1b[31mFAILED\x1b[0m (0.00s)\n"), std::string::npos);
  EXPECT_NE(coloured.find("test result: \x1b[31mFAILED\x1b[0m. 1 passed"), std::string::npos);
  EXPECT_NE(report_of({passed("a", 0ms)}, 0, true).find("test result: \x1b[32mok\x1b[0m."),
            std::string::npos);
}

TEST(Report, SlowNoticeGivesTheThresholdInSeconds) {
  struct Row {
    std::chrono::nanoseconds threshold;
    const char* line;
  };
  const Row rows[] = {
      {60s, "golden_x has been running for over 60 seconds\n"},
      {50ms, "golden_x has been running for over 0.05 seconds\n"},
      {1s, "golden_x has been running for over 1 second\n"},
  };
  for (const Row& row : rows) {
    std::ostringstream out;
    Report(out, {.colour = true}, row.threshold).case_slow("golden_x");
    EXPECT_EQ(out.str(), row.line);
  }
}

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
  int flushes = 0;
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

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
  std::vector<CaseResult> results = {passed("a", 0ms), failed("b", "boom", 0ms)};
  report.end({.results = results, .elapsed = 0ms});
  EXPECT_GE(buffer.flushes, 4);
  EXPECT_TRUE(buffer.str().ends_with("finished in 0.00s\n"));
}

}  // namespace
}  // namespace harness

namespace harness {
namespace {

// With --bless: the files written with their change and those a failed or
// interrupted case would have written, before the summary; the count and
// the re-run line after it, the summary staying libtest's own line.
TEST(Report, BlessedFilesComeBeforeTheSummaryAndTheCountAndReRunLineAfter) {
  using namespace std::chrono_literals;
  CaseResult written{"golden_a", CaseOutcome::kPassed, "", 0s, {}};
  written.golden_changes = {{"g/a.exitcode", "    --- g/a.exitcode\n    -0\n    +2\n", true}};
  CaseResult failed{"golden_b", CaseOutcome::kFailed, "m", 0s, {}};
  failed.beside_message = "golden file: g/b.exitcode\n";
  failed.golden_changes = {{"g/b.exitcode", "", false}};
  CaseResult cut{"golden_c", CaseOutcome::kInterrupted, "", 0s, {}};
  cut.golden_changes = {{"g/c.exitcode", "", false}};
  const std::vector<CaseResult> results = {written, failed, cut};
  std::ostringstream out;
  Report report(out, {}, 60s);
  report.end({.results = results,
              .elapsed = 50ms,
              .blessing = true,
              .rerun = "./golden_kiv --exact golden_b golden_c"});
  const std::string text = out.str();
  EXPECT_NE(text.find("---- golden_b ----\nm\n\ngolden file: g/b.exitcode\n\nfailures:\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with(
      "\nblessed golden files:\n"
      "    golden_a: g/a.exitcode\n"
      "        --- g/a.exitcode\n        -0\n        +2\n"
      "\nnot blessed, since the case did not pass or the file could not be written:\n"
      "    golden_b: g/b.exitcode (failed)\n"
      "    golden_c: g/c.exitcode (interrupted)\n"
      "\ntest result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; "
      "1 interrupted; finished in 0.05s\n"
      "blessed 1 golden file\n"
      "to run the failed cases again: ./golden_kiv --exact golden_b golden_c\n"))
      << text;
}

}  // namespace
}  // namespace harness
