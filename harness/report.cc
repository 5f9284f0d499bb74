#include "harness/report.h"

#include <algorithm>

#include "harness/duration.h"

namespace harness {

namespace {

constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kReset = "\x1b[0m";

}  // namespace

Report::Report(std::ostream& out, bool colour, std::chrono::nanoseconds slow_threshold)
    : out_(out), colour_(colour), slow_threshold_(slow_threshold) {}

void Report::begin(std::size_t selected) {
  out_ << "running " << selected << (selected == 1 ? " case" : " cases") << std::endl;
}

void Report::case_finished(const CaseResult& result) {
  out_ << "test " << result.name << " ... ";
  write_status(result.passed);
  out_ << " (" << format_elapsed(result.duration) << ")" << std::endl;
}

void Report::case_slow(std::string_view name) {
  std::string seconds = format_threshold(slow_threshold_);
  out_ << name << " has been running for over " << seconds
       << (seconds == "1" ? " second" : " seconds") << std::endl;
}

void Report::end(std::span<const CaseResult> results, std::size_t filtered_out,
                 std::chrono::nanoseconds elapsed) {
  auto failed = static_cast<std::size_t>(
      std::count_if(results.begin(), results.end(), [](const CaseResult& r) { return !r.passed; }));

  if (failed > 0) {
    out_ << "\nfailures:\n";
    for (const CaseResult& result : results) {
      if (result.passed) continue;
      out_ << "\n---- " << result.name << " ----\n" << result.message;
      if (!result.message.empty() && result.message.back() != '\n') out_ << '\n';
    }
    out_ << "\nfailures:\n";
    for (const CaseResult& result : results) {
      if (!result.passed) out_ << "    " << result.name << '\n';
    }
  }

  out_ << "\ntest result: ";
  write_status(failed == 0);
  out_ << ". " << results.size() - failed << " passed, " << failed << " failed; " << filtered_out
       << " filtered out; finished in " << format_elapsed(elapsed) << std::endl;
}

void Report::write_status(bool passed) {
  std::string_view word = passed ? "ok" : "FAILED";
  if (colour_) {
    out_ << (passed ? kGreen : kRed) << word << kReset;
  } else {
    out_ << word;
  }
}

}  // namespace harness
