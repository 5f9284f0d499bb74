// What --bless did, in words: the one rendering of the golden files a run
// wrote and of those its failed or interrupted cases would have written
// (the writes they offered, golden_observed.h), which the harness shows
// around its summary (harness::ClosingWords): in the text report, and with
// --format junit on standard error.
#pragma once

#include <cstddef>
#include <span>
#include <string>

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

// The suite's words at the run's end (harness::SuiteDetails::closing_words):
// with --bless, golden_changes_text before the summary and blessed_line
// after it; nothing otherwise. A line for another mode (--dump's, say) is
// added here.
harness::ClosingWords closing_words(const harness::RunModes& modes,
                                    std::span<const harness::CaseResult> results);

}  // namespace support
