// The plain-text report of a run, line for line libtest's, written as the
// run goes so that a log shows every case that has ended even when a later
// one hangs, and so that tools reading libtest's text read it:
//
//   <blank line>
//   running 4 tests                       (" (shuffle seed: 42)" when shuffled)
//   test golden_a ... ok                  (" <0.010s>" after it with --report-time)
//   test golden_c has been running for over 60 seconds
//   golden_e has waited 5 seconds for output held open after its command ended: kiv setup x
//   test golden_b ... FAILED
//   test golden_c ... interrupted
//
//   failures:
//
//   ---- golden_b stdout ----
//
//   <the whole failure message, then the records of its tool runs>
//
//
//   failures:
//       golden_b
//
//   not run (the run was interrupted):
//       golden_d
//
//   test result: FAILED. 1 passed; 2 failed; 1 ignored; 0 measured; 4 filtered out;
//     finished in 3.21s                 (the summary is one line)
//   1 interrupted; 1 not run
//   <blank line>
//   shard 2 of 3                          (only when the run is one shard)
//   blessed 0 golden files                (the suite's, here with --bless)
//   to run the failed cases again: ./golden_kiv --exact golden_b golden_c
//
// What the suite says of the run (RunEnd::suite_words: with --bless, the
// golden files written and those the failed cases would have written) comes
// before the summary line, and its lines after it (summary_lines.h).
//
// As in the JSON stream, "failed" counts the interrupted cases too and
// "ignored" the cases not run, so that the counts add up to the cases
// selected; the line after the summary tells them apart, and is there only
// when either is not zero. With one case at a time, "test NAME ... " is
// written as the case starts and its outcome ends the line; a notice or a
// live record while the line is open ends it first, and the case's whole
// line follows once it ends.
//
// Terse, a passing case is one character, a failed or interrupted case a
// line `NAME --- FAILED` (`--- interrupted`), and the count so far, as
// libtest gives it, closes a row of characters before such a line and after
// every 87 characters. Messages, records and commands are escaped as
// report_text says.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "harness/case_text.h"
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
  // The case's time after its outcome, as libtest's --report-time gives it.
  bool report_time = false;
  // Cases run one at a time, so a case's line can open as it starts.
  bool one_at_a_time = false;
};

// The notice of output held open after a case's command ended, one line
// without its line feed; the JSON stream writes it to standard error.
void write_output_held_notice(std::ostream& out, std::string_view name, std::string_view command,
                              std::chrono::nanoseconds waited);

class Report final : public Reporter {
 public:
  Report(std::ostream& out, ReportStyle style, std::chrono::nanoseconds slow_threshold);

  void begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) override;
  void case_started(std::string_view name) override;
  void case_finished(const CaseResult& result) override;
  void case_slow(std::string_view name, const RunningCommand* running = nullptr) override;
  void case_output_held(std::string_view name, std::string_view command,
                        std::chrono::nanoseconds waited) override;
  void case_tool_run(std::string_view name, const ToolRunRecord& record) override;
  // The successes (with --show-output) and the failures, in the order of the
  // results, the cases not run, and the summary.
  void end(const RunEnd& run) override;

 private:
  void write_status(CaseOutcome outcome);
  void write_status(bool ok);
  void write_terse_result(const CaseResult& result);
  // libtest's count so far, " 5/9", which ends a row of terse characters.
  void write_progress(std::size_t count);
  // Ends the line a notice or a live record would otherwise run into: a row
  // of terse characters, or a case's line opened as it started.
  void end_open_line();
  // A `successes:` or `failures:` part, as libtest writes both: each case's
  // text under `---- NAME stdout ----`, then the names, sorted.
  void write_results(std::string_view heading, const RunEnd& run, CaseOutcome outcome);
  // The one place a case's text (case_text.h: its message, what stands
  // beside it, its records and its homes) reaches the report.
  void write_case_text(const CaseResult& result, bool with_message);
  CaseTextForm case_text_form(bool with_message) const;

  std::ostream& out_;
  ReportStyle style_;
  std::chrono::nanoseconds slow_threshold_;
  std::size_t selected_ = 0;
  std::size_t finished_ = 0;
  std::size_t column_ = 0;
  // The case whose line is open, "test NAME ... " written and waiting for
  // its outcome; empty when none is.
  std::string open_line_;
  // How many tool runs each case has had, to number the records shown live.
  std::map<std::string, std::size_t, std::less<>> live_runs_;
};

}  // namespace harness
