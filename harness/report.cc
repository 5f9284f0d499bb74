/*
 * Writes the readable test report to one stream: a header with the selected count, a line per case
 * in the pretty style or rows of characters in the terse style, notices for slow cases, held
 * output and live tool runs, then sections of captured text and the summary. The partly written
 * line lives in open_line_ (pretty) or column_ (terse). Every notice calls end_open_line first,
 * and case_finished rewrites a case's line when a notice broke it. begin stores the count that
 * terse progress prints.
 */
#include "harness/report.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/case_text.h"
#include "harness/duration.h"
#include "harness/escape.h"
#include "harness/summary_lines.h"

namespace harness {

namespace {

// ANSI colour sequences, written around a status word only when style_.colour is set.
constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kYellow = "\x1b[33m";
constexpr std::string_view kReset = "\x1b[0m";

// libtest's width of a row of terse characters: it gives the count so far
// once a row holds one character less.
constexpr std::size_t kTerseWidth = 88;

}  // namespace

// The word is singular only when the formatted wait is exactly "1", so "1.5" reads "seconds". The
// command goes through write_report_text rather than being streamed raw.
void write_output_held_notice(std::ostream& out, std::string_view name, std::string_view command,
                              std::chrono::nanoseconds waited) {
  std::string seconds = format_threshold(waited);
  out << name << " has waited " << seconds << (seconds == "1" ? " second" : " seconds")
      << " for output held open after its command ended: ";
  write_report_text(out, command);
}

Report::Report(std::ostream& out, ReportStyle style, std::chrono::nanoseconds slow_threshold)
    : out_(out), style_(style), slow_threshold_(slow_threshold) {}

void Report::begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) {
  selected_ = selected;
  out_ << "\nrunning " << selected << (selected == 1 ? " test" : " tests");
  if (shuffle_seed) out_ << " (shuffle seed: " << *shuffle_seed << ')';
  // std::endl flushes, so the header is out before any case line.
  out_ << std::endl;
}

void Report::case_started(std::string_view name) {
  // Terse rows, and runs that do not show one case at a time, write nothing here. Otherwise "test
  // name ... " is left open for the status.
  if (style_.terse || !style_.one_at_a_time) return;
  out_ << "test " << name << " ... " << std::flush;
  open_line_ = name;
}

void Report::case_finished(const CaseResult& result) {
  ++finished_;
  if (style_.terse) {
    write_terse_result(result);
    out_.flush();
    return;
  }
  // A line a notice broke is written again whole.
  if (open_line_ != result.name) {
    end_open_line();
    out_ << "test " << result.name << " ... ";
  }
  open_line_.clear();
  write_status(result.outcome);
  if (style_.report_time) out_ << " <" << format_report_time(result.duration) << '>';
  out_ << std::endl;
}

void Report::write_terse_result(const CaseResult& result) {
  if (result.outcome == CaseOutcome::kPassed) {
    out_ << '.';
    // column_ counts dots in the row, and finished_ counts every finished case. At the 87th dot,
    // 87 % 88 == 87, so " finished/selected" ends the row and column_ returns to 0.
    if (++column_ % kTerseWidth == kTerseWidth - 1) write_progress(finished_);
    return;
  }
  // The count of the cases before this one.
  if (column_ != 0) write_progress(finished_ - 1);
  out_ << result.name << " --- ";
  write_status(result.outcome);
  out_ << '\n';
}

void Report::write_progress(std::size_t count) {
  out_ << ' ' << count << '/' << selected_ << '\n';
  column_ = 0;
}

void Report::case_slow(std::string_view name, const RunningCommand* running) {
  end_open_line();
  std::string seconds = format_threshold(slow_threshold_);
  out_ << "test " << name << " has been running for over " << seconds
       << (seconds == "1" ? " second" : " seconds");
  // The tool run's number, how long it has run and its command are added only when a run is known.
  if (running) {
    out_ << "; its tool run " << running->number << " has been running for "
         << format_elapsed(running->running_for) << ": ";
    write_report_text(out_, running->command);
  }
  out_ << std::endl;
}

void Report::case_output_held(std::string_view name, std::string_view command,
                              std::chrono::nanoseconds waited) {
  end_open_line();
  write_output_held_notice(out_, name, command, waited);
  out_ << std::endl;
}

void Report::case_tool_run(std::string_view name, const ToolRunRecord& record) {
  if (!style_.nocapture) return;
  end_open_line();
  // Runs are numbered per case name, from 1, so a case's second live run shows as 2.
  auto counted = live_runs_.find(name);
  if (counted == live_runs_.end()) counted = live_runs_.emplace(std::string(name), 0).first;
  std::string text;
  append_tool_run_text(text, name, ++counted->second, record);
  write_report_text(out_, text);
  out_.flush();
}

CaseTextForm Report::case_text_form(bool with_message) const {
  // With --nocapture the records were shown live instead.
  return {.message = with_message, .records = !style_.nocapture};
}

void Report::write_case_text(const CaseResult& result, bool with_message) {
  harness::write_case_text(
      result, case_text_form(with_message),
      [this](const Message& message) { write_report_message(out_, message); },
      [this](std::string_view text) { write_report_text(out_, text); },
      [this](std::string_view name) { write_report_line_text(out_, name); });
}

// Writes the heading, then a "---- name stdout ----" block for each case of this outcome that has
// text, then the heading again with every such name sorted. Passed cases are shown without their
// message.
void Report::write_results(std::string_view heading, const RunEnd& run, CaseOutcome outcome) {
  const bool with_message = outcome != CaseOutcome::kPassed;
  out_ << '\n' << heading << ":\n";
  bool any_text = false;
  std::vector<std::string_view> names;
  for (const CaseResult& result : run.results) {
    if (result.outcome != outcome) continue;
    names.push_back(result.name);
    if (!has_case_text(result, case_text_form(with_message))) continue;
    // The blank line after the heading is written only before the first block.
    if (!any_text) out_ << '\n';
    any_text = true;
    out_ << "---- " << result.name << " stdout ----\n\n";
    write_case_text(result, with_message);
    out_ << '\n';
  }
  std::sort(names.begin(), names.end());
  out_ << '\n' << heading << ":\n";
  for (std::string_view name : names)
    out_ << "    " << name << '\n';
}

void Report::end(const RunEnd& run) {
  // A row of terse characters is ended by the line feed that leads what
  // follows, as libtest ends it.
  if (!open_line_.empty()) out_ << '\n';
  open_line_.clear();
  const OutcomeCounts counts = count_outcomes(run);

  if (style_.show_output) write_results("successes", run, CaseOutcome::kPassed);
  if (counts.failed > 0) write_results("failures", run, CaseOutcome::kFailed);

  // An interrupted case is no failure, but what it was running when it was
  // cut short is what a person looks for after stopping a run that hangs.
  bool any_cut_short = false;
  for (const CaseResult& result : run.results) {
    // The section is written only when some interrupted case has text, but it then lists every
    // interrupted case.
    any_cut_short |= result.outcome == CaseOutcome::kInterrupted && has_case_text(result, {});
  }
  if (any_cut_short) write_results("interrupted", run, CaseOutcome::kInterrupted);

  if (!run.not_run.empty()) {
    out_ << "\nnot run (" << run.not_run_reason << "):\n";
    for (std::string_view name : run.not_run)
      out_ << "    " << name << '\n';
  }

  write_before_summary(out_, run);

  out_ << "\ntest result: ";
  write_status(counts.ok());
  // In this line, interrupted cases count as failed and not-run ones as ignored; the next line
  // splits them out. For example, with no failures, 1 interrupted and 2 not run, it reads "1
  // failed; 2 ignored" and then "1 interrupted; 2 not run".
  out_ << ". " << counts.passed << " passed; " << counts.failed + counts.interrupted << " failed; "
       << counts.not_run << " ignored; 0 measured; " << run.filtered_out
       << " filtered out; finished in " << format_elapsed(run.elapsed) << '\n';
  if (counts.interrupted > 0) out_ << counts.interrupted << " interrupted";
  if (counts.interrupted > 0 && counts.not_run > 0) out_ << "; ";
  if (counts.not_run > 0) out_ << counts.not_run << " not run";
  if (counts.interrupted > 0 || counts.not_run > 0) out_ << '\n';
  out_ << std::endl;
  write_after_summary(out_, run);
}

void Report::end_open_line() {
  // Ends whichever kind of line is open, terse row or pretty case line, and resets both markers so
  // the next write starts clean.
  if (column_ != 0 || !open_line_.empty()) out_ << '\n';
  column_ = 0;
  open_line_.clear();
}

void Report::write_status(bool ok) {
  // Maps true to the passed word and false to the failed word.
  write_status(ok ? CaseOutcome::kPassed : CaseOutcome::kFailed);
}

void Report::write_status(CaseOutcome outcome) {
  std::string_view word;
  std::string_view colour;
  switch (outcome) {
    case CaseOutcome::kPassed: word = "ok", colour = kGreen; break;
    case CaseOutcome::kFailed: word = "FAILED", colour = kRed; break;
    case CaseOutcome::kInterrupted: word = "interrupted", colour = kYellow; break;
  }
  if (style_.colour) {
    out_ << colour << word << kReset;
  } else {
    out_ << word;
  }
}

}  // namespace harness
