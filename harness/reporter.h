// What every form of the run's report is told, all on the coordinating
// thread: the run's start, each case's start and end, a slow case, and the
// run's end with every result.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "harness/runner.h"

namespace harness {

class Reporter : public RunObserver {
 public:
  virtual ~Reporter() = default;

  // shuffle_seed is the seed of the order the cases start in, when they are
  // shuffled.
  virtual void begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) = 0;
  // results are in the order the cases started.
  virtual void end(std::span<const CaseResult> results, std::size_t filtered_out,
                   std::chrono::nanoseconds elapsed) = 0;
};

struct OutcomeCounts {
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t interrupted = 0;
};

inline OutcomeCounts count_outcomes(std::span<const CaseResult> results) {
  OutcomeCounts counts;
  for (const CaseResult& result : results) {
    switch (result.outcome) {
      case CaseOutcome::kPassed: ++counts.passed; break;
      case CaseOutcome::kFailed: ++counts.failed; break;
      case CaseOutcome::kInterrupted: ++counts.interrupted; break;
    }
  }
  return counts;
}

}  // namespace harness
