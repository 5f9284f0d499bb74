// The plain-text report of a run, in libtest's layout, written as the run
// goes so that a log shows every case that has ended even when a later one
// hangs:
//
//   running 4 cases, shuffle seed: 42     (", shuffle seed" only when shuffled)
//   test golden_a ... ok (0.01s)
//   golden_c has been running for over 60 seconds
//   golden_e has waited 5 seconds for output held open after its command ended: kiv setup x
//   test golden_b ... FAILED (0.00s)
//   test golden_c ... interrupted (3.10s)
//
//   failures:
//
//   ---- golden_b ----
//   <the whole failure message>
//
//   ---- golden_b: tool run 1 ----
//   <the run's record, see tool_run_record.h>
//
//   failures:
//       golden_b
//
//   not run (the run was interrupted):
//       golden_d
//
//   test result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 4 filtered out; 1 interrupted;
//   1 not run; finished in 3.21s
//   blessed 0 golden files                (only with --bless)
//   to run the failed cases again: ./golden_kiv --exact golden_b golden_c
//
// With --bless, the golden files written and those the failed cases would
// have written (golden_changes.h) come before the summary line.
// The interrupted and not-run counts are shown only when not zero. Terse,
// each case is one character (. passed, F failed, I interrupted) instead of
// a line. Messages, records and commands are escaped as report_text says.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "harness/reporter.h"

namespace harness {

struct ReportStyle {
  // "ok" green, "FAILED" red and "interrupted" yellow, by ANSI escapes.
  bool colour = false;
  // A character a case in place of its line.
  bool terse = false;
  // The records of passing cases' tool runs too, under "successes:".
  bool show_output = false;
  // Each tool run's record as the run ends, in place of the records beside
  // the failures.
  bool nocapture = false;
};

class Report final : public Reporter {
 public:
  Report(std::ostream& out, ReportStyle style, std::chrono::nanoseconds slow_threshold);

  void begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) override;
  void case_started(std::string_view name) override;
  void case_finished(const CaseResult& result) override;
  void case_slow(std::string_view name) override;
  void case_output_held(std::string_view name, std::string_view command,
                        std::chrono::nanoseconds waited) override;
  void case_tool_run(std::string_view name, const ToolRunRecord& record) override;
  // The failures, in the order of the results, the cases not run, and the
  // summary line.
  void end(const RunEnd& run) override;

 private:
  void write_status(CaseOutcome outcome);
  void write_status(bool ok);
  // Ends a line of terse characters, for a line of another kind to follow.
  void end_terse_line();
  // The one place a case's text (its failure message and its records)
  // reaches the report.
  void write_case_text(const CaseResult& result, bool with_message);
  // What --bless wrote, before the summary line; the lines after it.
  void write_golden_changes(const RunEnd& run);
  void write_after_summary(const RunEnd& run);

  std::ostream& out_;
  ReportStyle style_;
  std::chrono::nanoseconds slow_threshold_;
  std::size_t selected_ = 0;
  std::size_t finished_ = 0;
  std::size_t column_ = 0;
  // How many tool runs each case has had, to number the records shown live.
  std::map<std::string, std::size_t, std::less<>> live_runs_;
};

}  // namespace harness
