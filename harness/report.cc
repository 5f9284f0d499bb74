#include "harness/report.h"
#include <optional>
#include <string_view>

#include "harness/duration.h"

namespace harness {

namespace {

constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kYellow = "\x1b[33m";
constexpr std::string_view kReset = "\x1b[0m";

}  // namespace

Report::Report(std::ostream& out, bool colour, std::chrono::nanoseconds slow_threshold)
    : out_(out), colour_(colour), slow_threshold_(slow_threshold) {}

void Report::begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) {
  out_ << "running " << selected << (selected == 1 ? " case" : " cases");
  if (shuffle_seed) out_ << ", shuffle seed: " << *shuffle_seed;
  out_ << std::endl;
}

void Report::case_started(std::string_view) {}

void Report::case_finished(const CaseResult& result) {
  out_ << "test " << result.name << " ... ";
  write_status(result.outcome);
  out_ << " (" << format_elapsed(result.duration) << ")" << std::endl;
}

void Report::case_slow(std::string_view name) {
  std::string seconds = format_threshold(slow_threshold_);
  out_ << name << " has been running for over " << seconds
       << (seconds == "1" ? " second" : " seconds") << std::endl;
}

void Report::case_output_held(std::string_view name, std::string_view command,
                              std::chrono::nanoseconds waited) {
  std::string seconds = format_threshold(waited);
  out_ << name << " has waited " << seconds << (seconds == "1" ? " second" : " seconds")
       << " for output held open after its command ended: " << command << std::endl;
}

void Report::end(std::span<const CaseResult> results, std::size_t filtered_out,
                 std::chrono::nanoseconds elapsed) {
  const OutcomeCounts counts = count_outcomes(results);

  if (counts.failed > 0) {
    out_ << "\nfailures:\n";
    for (const CaseResult& result : results) {
      if (result.outcome != CaseOutcome::kFailed) continue;
      out_ << "\n---- " << result.name << " ----\n" << result.message;
      if (!result.message.empty() && !result.message.ends_with('\n')) out_ << '\n';
    }
    out_ << "\nfailures:\n";
    for (const CaseResult& result : results) {
      if (result.outcome == CaseOutcome::kFailed) out_ << "    " << result.name << '\n';
    }
  }

  out_ << "\ntest result: ";
  // A run cut short is no pass, even when every case that ended passed.
  bool ok = counts.failed == 0 && counts.interrupted == 0;
  write_status(ok ? CaseOutcome::kPassed : CaseOutcome::kFailed);
  out_ << ". " << counts.passed << " passed, " << counts.failed << " failed";
  if (counts.interrupted > 0) out_ << ", " << counts.interrupted << " interrupted";
  out_ << "; " << filtered_out << " filtered out; finished in " << format_elapsed(elapsed)
       << std::endl;
}

void Report::write_status(CaseOutcome outcome) {
  std::string_view word;
  std::string_view colour;
  switch (outcome) {
    case CaseOutcome::kPassed: word = "ok", colour = kGreen; break;
    case CaseOutcome::kFailed: word = "FAILED", colour = kRed; break;
    case CaseOutcome::kInterrupted: word = "interrupted", colour = kYellow; break;
  }
  if (colour_) {
    out_ << colour << word << kReset;
  } else {
    out_ << word;
  }
}

}  // namespace harness
