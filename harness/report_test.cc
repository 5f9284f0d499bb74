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
  Report report(out, colour, 60s);
  report.begin(results.size(), seed);
  for (const CaseResult& result : results)
    report.case_finished(result);
  report.end(results, filtered_out, 50ms);
  return out.str();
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
            "test result: FAILED. 2 passed, 3 failed; 3 filtered out; finished in 0.05s\n");
}

TEST(Report, PassingRunHasNoFailuresSection) {
  EXPECT_EQ(report_of({passed("only", 20ms)}, 0),
            "running 1 case\n"
            "test only ... ok (0.02s)\n"
            "\n"
            "test result: ok. 1 passed, 0 failed; 0 filtered out; finished in 0.05s\n");
  EXPECT_EQ(report_of({}, 7),
            "running 0 cases\n"
            "\n"
            "test result: ok. 0 passed, 0 failed; 7 filtered out; finished in 0.05s\n");
}

TEST(Report, InterruptedCasesAreNeitherPassedNorFailed) {
  std::vector<CaseResult> results = {passed("golden_a", 10ms), interrupted("golden_b", 2500ms)};
  EXPECT_EQ(report_of(results, 0),
            "running 2 cases\n"
            "test golden_a ... ok (0.01s)\n"
            "test golden_b ... interrupted (2.50s)\n"
            "\n"
            "test result: FAILED. 1 passed, 0 failed, 1 interrupted; 0 filtered out; finished in "
            "0.05s\n");
  EXPECT_NE(report_of(results, 0, true).find("golden_b ... \x1b[33minterrupted\x1b[0m"),
            std::string::npos);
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
    Report(out, true, row.threshold).case_slow("golden_x");
    EXPECT_EQ(out.str(), row.line);
  }
}

TEST(Report, HeldOutputNoticeNamesTheCaseTheCommandAndTheWait) {
  std::ostringstream out;
  Report report(out, false, 60s);
  report.case_output_held("golden_x", "kiv setup 'a b'", 5s);
  report.case_output_held("golden_y", "kiv list", 1s);
  EXPECT_EQ(
      out.str(),
      "golden_x has waited 5 seconds for output held open after its command ended: "
      "kiv setup 'a b'\n"
      "golden_y has waited 1 second for output held open after its command ended: kiv list\n");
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
  Report report(out, false, 60s);
  report.begin(2, std::nullopt);
  EXPECT_EQ(buffer.flushes, 1);
  report.case_finished(passed("a", 0ms));
  EXPECT_EQ(buffer.flushes, 2);
  report.case_slow("b");
  EXPECT_EQ(buffer.flushes, 3);
  std::vector<CaseResult> results = {passed("a", 0ms), failed("b", "boom", 0ms)};
  report.end(results, 0, 0ms);
  EXPECT_GE(buffer.flushes, 4);
  EXPECT_TRUE(buffer.str().ends_with("finished in 0.00s\n"));
}

}  // namespace
}  // namespace harness
