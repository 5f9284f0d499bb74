#include "harness/json_report.h"
#include <optional>
#include <string_view>

#include "harness/duration.h"
#include "harness/escape.h"

namespace harness {

JsonReport::JsonReport(std::ostream& out, std::chrono::nanoseconds slow_threshold)
    : out_(out), slow_threshold_(slow_threshold) {}

std::string_view outcome_name(CaseOutcome outcome) {
  switch (outcome) {
    case CaseOutcome::kPassed: return "passed";
    case CaseOutcome::kFailed: return "failed";
    case CaseOutcome::kInterrupted: return "interrupted";
  }
  return "failed";
}

void JsonReport::begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) {
  out_ << R"({"type":"run","event":"started","cases":)" << selected;
  if (shuffle_seed) out_ << R"(,"shuffle_seed":)" << *shuffle_seed;
  out_ << '}' << std::endl;
}

void JsonReport::case_started(std::string_view name) {
  out_ << R"({"type":"case","event":"started","name":)" << json_string(name) << '}' << std::endl;
}

void JsonReport::case_finished(const CaseResult& result) {
  out_ << R"({"type":"case","event":"ended","name":)" << json_string(result.name)
       << R"(,"outcome":")" << outcome_name(result.outcome) << R"(","duration":)"
       << format_seconds(result.duration);
  if (result.outcome == CaseOutcome::kFailed) {
    out_ << R"(,"message":)";
    write_json_string(out_, result.message);
  }
  out_ << '}' << std::endl;
}

void JsonReport::case_slow(std::string_view name) {
  out_ << R"({"type":"case","event":"slow","name":)" << json_string(name) << R"(,"threshold":)"
       << format_threshold(slow_threshold_) << '}' << std::endl;
}

void JsonReport::case_output_held(std::string_view name, std::string_view command,
                                  std::chrono::nanoseconds waited) {
  out_ << R"({"type":"case","event":"output_held","name":)" << json_string(name) << R"(,"command":)"
       << json_string(command) << R"(,"waited":)" << format_threshold(waited) << '}' << std::endl;
}

void JsonReport::write_leftover_homes(std::span<const CaseResult> results) {
  for (const CaseResult& result : results) {
    for (const std::string& path : result.leftover_homes) {
      out_ << R"({"type":"case","event":"leftover_home","name":)" << json_string(result.name)
           << R"(,"path":)" << json_string(path) << '}' << std::endl;
    }
  }
}

void JsonReport::end(std::span<const CaseResult> results, std::size_t filtered_out,
                     std::chrono::nanoseconds elapsed) {
  write_leftover_homes(results);
  const OutcomeCounts counts = count_outcomes(results);
  CaseOutcome outcome = counts.interrupted > 0 ? CaseOutcome::kInterrupted
                        : counts.failed > 0    ? CaseOutcome::kFailed
                                               : CaseOutcome::kPassed;
  out_ << R"({"type":"run","event":"ended","outcome":")" << outcome_name(outcome)
       << R"(","passed":)" << counts.passed << R"(,"failed":)" << counts.failed
       << R"(,"interrupted":)" << counts.interrupted << R"(,"filtered_out":)" << filtered_out
       << R"(,"duration":)" << format_seconds(elapsed) << '}' << std::endl;
}

}  // namespace harness
