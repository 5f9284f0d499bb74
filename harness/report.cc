#include "harness/report.h"

#include <optional>
#include <string>
#include <string_view>

#include "harness/case_text.h"
#include "harness/duration.h"
#include "harness/escape.h"
#include "harness/golden_changes.h"
#include "harness/rerun_line.h"

namespace harness {

namespace {

constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kYellow = "\x1b[33m";
constexpr std::string_view kReset = "\x1b[0m";

// libtest's width of a line of terse characters, after which it gives the
// count so far.
constexpr std::size_t kTerseWidth = 88;

}  // namespace

Report::Report(std::ostream& out, ReportStyle style, std::chrono::nanoseconds slow_threshold)
    : out_(out), style_(style), slow_threshold_(slow_threshold) {}

void Report::begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) {
  selected_ = selected;
  out_ << "running " << selected << (selected == 1 ? " case" : " cases");
  if (shuffle_seed) out_ << ", shuffle seed: " << *shuffle_seed;
  out_ << std::endl;
}

void Report::case_started(std::string_view) {}

void Report::case_finished(const CaseResult& result) {
  ++finished_;
  if (style_.terse) {
    switch (result.outcome) {
      case CaseOutcome::kPassed: out_ << '.'; break;
      case CaseOutcome::kFailed: out_ << 'F'; break;
      case CaseOutcome::kInterrupted: out_ << 'I'; break;
    }
    if (++column_ == kTerseWidth) {
      out_ << ' ' << finished_ << '/' << selected_ << '\n';
      column_ = 0;
    }
    out_.flush();
    return;
  }
  out_ << "test " << result.name << " ... ";
  write_status(result.outcome);
  out_ << " (" << format_elapsed(result.duration) << ")" << std::endl;
}

void Report::case_slow(std::string_view name) {
  end_terse_line();
  std::string seconds = format_threshold(slow_threshold_);
  out_ << name << " has been running for over " << seconds
       << (seconds == "1" ? " second" : " seconds") << std::endl;
}

void Report::case_output_held(std::string_view name, std::string_view command,
                              std::chrono::nanoseconds waited) {
  end_terse_line();
  std::string seconds = format_threshold(waited);
  out_ << name << " has waited " << seconds << (seconds == "1" ? " second" : " seconds")
       << " for output held open after its command ended: ";
  write_report_text(out_, command);
  out_ << std::endl;
}

void Report::case_tool_run(std::string_view name, const ToolRunRecord& record) {
  if (!style_.nocapture) return;
  end_terse_line();
  auto counted = live_runs_.find(name);
  if (counted == live_runs_.end()) counted = live_runs_.emplace(std::string(name), 0).first;
  std::string text;
  append_tool_run_text(text, name, ++counted->second, record);
  write_report_text(out_, text);
  out_.flush();
}

void Report::write_case_text(const CaseResult& result, bool with_message) {
  // With --nocapture the records were shown live instead.
  harness::write_case_text(
      result, {.message = with_message, .records = !style_.nocapture},
      [this](const Message& message) { write_report_message(out_, message); },
      [this](std::string_view text) { write_report_text(out_, text); });
}

void Report::end(const RunEnd& run) {
  end_terse_line();
  const OutcomeCounts counts = count_outcomes(run);

  if (style_.show_output && !style_.nocapture) {
    bool any = false;
    for (const CaseResult& result : run.results) {
      any |= result.outcome == CaseOutcome::kPassed && !result.runs.empty();
    }
    if (any) {
      out_ << "\nsuccesses:\n";
      for (const CaseResult& result : run.results) {
        if (result.outcome == CaseOutcome::kPassed) write_case_text(result, false);
      }
      out_ << "\nsuccesses:\n";
      for (const CaseResult& result : run.results) {
        if (result.outcome == CaseOutcome::kPassed) out_ << "    " << result.name << '\n';
      }
    }
  }

  if (counts.failed > 0) {
    out_ << "\nfailures:\n";
    for (const CaseResult& result : run.results) {
      if (result.outcome != CaseOutcome::kFailed) continue;
      out_ << "\n---- " << result.name << " ----\n";
      write_case_text(result, true);
    }
    out_ << "\nfailures:\n";
    for (const CaseResult& result : run.results) {
      if (result.outcome == CaseOutcome::kFailed) out_ << "    " << result.name << '\n';
    }
  }

  if (!run.not_run.empty()) {
    out_ << "\nnot run (" << run.not_run_reason << "):\n";
    for (std::string_view name : run.not_run)
      out_ << "    " << name << '\n';
  }

  write_golden_changes(run);

  out_ << "\ntest result: ";
  write_status(counts.ok());
  out_ << ". " << counts.passed << " passed; " << counts.failed
       << " failed; 0 ignored; 0 measured; " << run.filtered_out << " filtered out";
  if (counts.interrupted > 0) out_ << "; " << counts.interrupted << " interrupted";
  if (counts.not_run > 0) out_ << "; " << counts.not_run << " not run";
  out_ << "; finished in " << format_elapsed(run.elapsed) << std::endl;
  write_after_summary(run);
}

void Report::write_golden_changes(const RunEnd& run) {
  write_report_text(out_, golden_changes_text(run.results));
}

void Report::write_after_summary(const RunEnd& run) {
  if (run.blessing) out_ << blessed_line(blessed_count(run.results)) << '\n';
  if (!run.rerun.empty()) {
    out_ << kRerunIntro;
    write_report_text(out_, run.rerun);
    out_ << '\n';
  }
  out_.flush();
}

void Report::end_terse_line() {
  if (column_ == 0) return;
  out_ << '\n';
  column_ = 0;
}

void Report::write_status(bool ok) {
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
