// The plain-text report of a run, written as the run goes so that a log
// shows every case that has ended even when a later one hangs:
//
//   running 4 cases, shuffle seed: 42     (", shuffle seed" only when shuffled)
//   test golden_a ... ok (0.01s)
//   golden_c has been running for over 60 seconds
//   golden_e has waited 5 seconds for output held open after its command ended: kiv setup x
//   test golden_b ... FAILED (0.00s)
//   test golden_c ... ok (75.20s)
//   test golden_d ... interrupted (3.10s)
//
//   failures:
//
//   ---- golden_b ----
//   <the whole failure message>
//
//   failures:
//       golden_b
//
//   test result: FAILED. 2 passed, 1 failed, 1 interrupted; 4 filtered out; finished in 75.21s
//
// The interrupted count is shown only when a case was interrupted.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "harness/reporter.h"

namespace harness {

class Report final : public Reporter {
 public:
  // With colour, "ok" is green, "FAILED" red and "interrupted" yellow, by
  // ANSI escapes.
  Report(std::ostream& out, bool colour, std::chrono::nanoseconds slow_threshold);

  void begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) override;
  void case_started(std::string_view name) override;
  void case_finished(const CaseResult& result) override;
  void case_slow(std::string_view name) override;
  void case_output_held(std::string_view name, std::string_view command,
                        std::chrono::nanoseconds waited) override;
  // The failures, in the order of the results, and the summary line.
  void end(std::span<const CaseResult> results, std::size_t filtered_out,
           std::chrono::nanoseconds elapsed) override;

 private:
  void write_status(CaseOutcome outcome);

  std::ostream& out_;
  bool colour_;
  std::chrono::nanoseconds slow_threshold_;
};

}  // namespace harness
