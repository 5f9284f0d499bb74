// The plain-text report of a run, written as the run goes so that a log
// shows every case that has ended even when a later one hangs:
//
//   running 3 cases
//   test golden_a ... ok (0.01s)
//   golden_c has been running for over 60 seconds
//   test golden_b ... FAILED (0.00s)
//   test golden_c ... ok (75.20s)
//
//   failures:
//
//   ---- golden_b ----
//   <the whole failure message>
//
//   failures:
//       golden_b
//
//   test result: FAILED. 2 passed, 1 failed; 4 filtered out; finished in 75.21s
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <span>
#include <string_view>

#include "harness/runner.h"

namespace harness {

class Report final : public RunObserver {
 public:
  // With colour, "ok" is green and "FAILED" red, by ANSI escapes.
  Report(std::ostream& out, bool colour, std::chrono::nanoseconds slow_threshold);

  void begin(std::size_t selected);
  void case_finished(const CaseResult& result) override;
  void case_slow(std::string_view name) override;
  // The failures, in the order of the results, and the summary line.
  void end(std::span<const CaseResult> results, std::size_t filtered_out,
           std::chrono::nanoseconds elapsed);

 private:
  void write_status(bool passed);

  std::ostream& out_;
  bool colour_;
  std::chrono::nanoseconds slow_threshold_;
};

}  // namespace harness
