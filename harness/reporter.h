// What every form of the run's report is told, all on the coordinating
// thread: the run's start, what the observer of the cases hears (runner.h),
// and the run's end with every result.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/runner.h"
#include "harness/shard.h"

namespace harness {

// A list the suite's closing words name, as the forms of the report that
// write fields rather than lines (the JSON report's last event) carry it:
// `name` is the field's, each of `values` one string of it, exact (a path
// as path_to_utf8 gives it), escaped only as the form's own syntax needs.
struct ClosingField {
  std::string name;
  std::vector<std::string> values;
};

// What the suite says once every case has ended, around the summary of the
// text forms of the report (SuiteDetails::closing_words): its own words on
// what its cases wrote, which the harness shows but does not compose.
struct ClosingWords {
  // Before the summary line, unescaped; "" for nothing. Starts with the
  // blank line that sets it apart.
  std::string before_summary = {};
  // After the summary, each a line without its line feed, before the
  // harness's own (the re-run line).
  std::vector<std::string> after_summary = {};
  // Warnings, each a line without "warning: " and its line feed, unescaped:
  // on standard error whatever the report's form, as the harness's own.
  std::vector<std::string> warnings = {};
  // What those lines and warnings name, for the JSON report, whose last
  // event has each as a field (an array of strings) after its own; a field
  // is there only when the suite gives it.
  std::vector<ClosingField> fields = {};
};

// How the run ended: every selected case is either among the results or
// among the cases not run.
struct RunEnd {
  // In the order the cases started.
  std::span<const CaseResult> results = {};
  // The selected cases that never started, in the order they would have.
  std::span<const std::string_view> not_run = {};
  // Why they did not, as a phrase ("the run was interrupted"); empty when
  // every selected case started.
  std::string_view not_run_reason = {};
  std::size_t filtered_out = 0;
  std::chrono::nanoseconds elapsed{};
  // Whether --bless was given: the JSON report then lists the offered
  // writes, made or not.
  bool blessing = false;
  // The directory of --dump, as UTF-8; empty without it. The JSON report
  // then counts the values written there and names those left out.
  std::string dump_dir = {};
  // The shard the run ran, when it ran one.
  std::optional<Shard> shard = {};
  ClosingWords suite_words = {};
  // The command that runs the failed and interrupted cases again, and those
  // not run (rerun_line.h); empty when there are none.
  std::string rerun = {};

  // What every report says of a case not run: "not run: " and the reason.
  std::string not_run_message() const { return "not run: " + std::string(not_run_reason); }
};

class Reporter : public RunObserver {
 public:
  virtual ~Reporter() = default;

  // shuffle_seed is the seed of the order the cases start in, when they are
  // shuffled.
  virtual void begin(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) = 0;
  virtual void end(const RunEnd& run) = 0;
};

struct OutcomeCounts {
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t interrupted = 0;
  std::size_t not_run = 0;

  // Whether the run passed: a run cut short is no pass, even when every
  // case that ended passed.
  bool ok() const { return failed == 0 && interrupted == 0 && not_run == 0; }
};

inline OutcomeCounts count_outcomes(const RunEnd& run) {
  OutcomeCounts counts;
  for (const CaseResult& result : run.results) {
    switch (result.outcome) {
      case CaseOutcome::kPassed: ++counts.passed; break;
      case CaseOutcome::kFailed: ++counts.failed; break;
      case CaseOutcome::kInterrupted: ++counts.interrupted; break;
    }
  }
  counts.not_run = run.not_run.size();
  return counts;
}

}  // namespace harness
