// What --bless and --dump did, in words: the one rendering of the golden
// files a run wrote and of those its failed or interrupted cases would have
// written (the writes they offered, golden_observed.h), and of the values
// dumped and those left out, which the harness shows
// around its summary (harness::ClosingWords): in the text report, and with
// --format junit on standard error.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "harness/reporter.h"
#include "harness/run_modes.h"
#include "harness/runner.h"

namespace support {

// How many golden files the cases wrote.
std::size_t blessed_count(std::span<const harness::CaseResult> results);

// "blessed 2 golden files" (one: "blessed 1 golden file").
std::string blessed_line(std::size_t count);

// Unescaped, each section only when it has a file, each after a blank line:
//
//   blessed golden files:
//       golden_stop_all: /root/tests/golden/kiv/stop_all.exitcode
//           --- /root/tests/golden/kiv/stop_all.exitcode
//           +++ observed
//           @@ -1 +1 @@
//           -0
//           +2
//
//   not blessed, since the case did not pass or the file could not be written:
//       golden_setup: /root/tests/golden/kiv/setup.exitcode (failed)
//
// "" when there is neither.
std::string golden_changes_text(std::span<const harness::CaseResult> results);

// How many values the cases dumped.
std::size_t dumped_count(std::span<const harness::CaseResult> results);

// "dumped 10 golden values into DIR" (one: "dumped 1 golden value ..."),
// `dir` as UTF-8.
std::string dumped_line(std::size_t count, std::string_view dir);

// Unescaped, after a blank line; "" when no value was left out:
//
//   not dumped, since the run did not exit normally:
//       golden_stop_all: /tmp/dump/stop_all.exitcode (killed by signal 11 (SIGSEGV))
std::string not_dumped_text(std::span<const harness::CaseResult> results);

// The suite's words at the run's end (harness::SuiteDetails::closing_words):
// with --bless, golden_changes_text before the summary and blessed_line
// after it; with --dump, not_dumped_text before it and dumped_line after;
// then, in every mode, what became of the temporary files an interrupted
// write left (add_golden_temporaries_words).
harness::ClosingWords closing_words(const harness::RunModes& modes,
                                    std::span<const harness::CaseResult> results);

}  // namespace support
