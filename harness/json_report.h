// The report as one JSON object per line, for programs to read. Each line is
// written and flushed as the run goes, like the console report:
//
//   {"type":"run","event":"started","cases":3,"shuffle_seed":42}
//   {"type":"case","event":"started","name":"golden_a"}
//   {"type":"case","event":"slow","name":"golden_a","threshold":60}
//   {"type":"case","event":"output_held","name":"golden_a","command":"kiv setup x",
//    "waited":5}
//   {"type":"case","event":"ended","name":"golden_a","outcome":"failed",
//    "duration":0.012000000,"message":"..."}
//   {"type":"case","event":"leftover_home","name":"golden_a","path":"/tmp/.tmpAb12Cd"}
//   {"type":"run","event":"ended","outcome":"failed","passed":0,"failed":1,
//    "interrupted":0,"filtered_out":0,"duration":0.013000000}
//
// (each object on one line). shuffle_seed is there only when the cases were
// shuffled, message only for a failed case. Outcomes are "passed", "failed"
// and "interrupted"; durations, the threshold and waited are in seconds.
// output_held names a case whose command ended while something it started
// still holds its output open. leftover_home names a home that could not be
// removed, after every case has ended.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string_view>

#include "harness/reporter.h"

namespace harness {

class JsonReport final : public Reporter {
 public:
  JsonReport(std::ostream& out, std::chrono::nanoseconds slow_threshold);

  void begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) override;
  void case_started(std::string_view name) override;
  void case_finished(const CaseResult& result) override;
  void case_slow(std::string_view name) override;
  void case_output_held(std::string_view name, std::string_view command,
                        std::chrono::nanoseconds waited) override;
  void end(std::span<const CaseResult> results, std::size_t filtered_out,
           std::chrono::nanoseconds elapsed) override;

 private:
  void write_leftover_homes(std::span<const CaseResult> results);

  std::ostream& out_;
  std::chrono::nanoseconds slow_threshold_;
};

// The name of an outcome in the JSON report.
std::string_view outcome_name(CaseOutcome outcome);

}  // namespace harness
