// What --bless did, as the text report shows it around its summary.
#include "support/golden_changes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "harness/report.h"

namespace support {
namespace {

using namespace std::chrono_literals;
using harness::CaseOutcome;
using harness::CaseResult;

// Four cases, one per path of golden_changes_text: a passed case whose offer was written, a failed
// and an interrupted case whose offers were not, and a passed case whose write did not happen,
// which must read "could not be written".
std::vector<CaseResult> blessed_run() {
  CaseResult written{"golden_a", CaseOutcome::kPassed, "", 0s, {}};
  // The change already carries a four-space indent, so with the four that indented() adds its
  // lines show eight deep in the report.
  written.offered_writes = {{"g/a.exitcode", "    --- g/a.exitcode\n    -0\n    +2\n", true}};
  CaseResult failed{"golden_b", CaseOutcome::kFailed, "m", 0s, {}};
  failed.beside_message = "golden file: g/b.exitcode\n";
  failed.offered_writes = {{"g/b.exitcode", "", false}};
  CaseResult cut{"golden_c", CaseOutcome::kInterrupted, "", 0s, {}};
  cut.offered_writes = {{"g/c.exitcode", "", false}};
  CaseResult unwritable{"golden_d", CaseOutcome::kPassed, "", 0s, {}};
  unwritable.offered_writes = {{"g/d.exitcode", "", false}};
  return {written, failed, cut, unwritable};
}

// The files written with their change and those a failed or interrupted
// case would have written (or that could not be), before the summary; the
// count after it, before the re-run line.
TEST(GoldenChanges, BlessedFilesComeBeforeTheSummaryAndTheCountAfterIt) {
  const std::vector<CaseResult> results = blessed_run();
  std::ostringstream out;
  // The report writes into `out`, so its whole text can be compared at the end.
  harness::Report report(out, {}, 60s);
  report.end({.results = results,
              .elapsed = 50ms,
              .blessing = true,
              .suite_words = closing_words({.bless = true}, results),
              .rerun = "./golden_kiv --exact golden_b golden_c"});
  const std::string text = out.str();
  EXPECT_TRUE(text.ends_with(
      "\nblessed golden files:\n"
      "    golden_a: g/a.exitcode\n"
      "        --- g/a.exitcode\n        -0\n        +2\n"
      "\nnot blessed, since the case did not pass or the file could not be written:\n"
      "    golden_b: g/b.exitcode (failed)\n"
      "    golden_c: g/c.exitcode (interrupted)\n"
      "    golden_d: g/d.exitcode (could not be written)\n"
      "\ntest result: FAILED. 2 passed; 2 failed; 0 ignored; 0 measured; 0 filtered out; "
      "finished in 0.05s\n"
      "1 interrupted\n"
      "\n"
      "blessed 1 golden file\n"
      "to run the failed cases again: ./golden_kiv --exact golden_b golden_c\n"))
      << text;
}

TEST(GoldenChanges, TheCountIsSaidUnderBlessEvenOfNoFileAndNothingWithoutIt) {
  // Under bless the count is said even with no results, while the before text stays "" because
  // neither section has an entry.
  EXPECT_EQ(closing_words({.bless = true}, {}).after_summary,
            std::vector<std::string>{"blessed 0 golden files"});
  EXPECT_EQ(closing_words({.bless = true}, {}).before_summary, "");
  EXPECT_EQ(blessed_line(2), "blessed 2 golden files");
  const std::vector<CaseResult> results = blessed_run();
  // Without bless or dump, add_golden_temporaries_words still runs but only ever adds warnings and
  // fields, so both lists checked here stay empty whatever the golden directory holds.
  const harness::ClosingWords none = closing_words({}, results);
  EXPECT_EQ(none.before_summary, "");
  EXPECT_TRUE(none.after_summary.empty());
}

}  // namespace
}  // namespace support
