// What the text forms of the report write around libtest's summary line
// beyond libtest's own lines: the shard the run ran, the suite's words
// (RunEnd::suite_words) and the line that re-runs the failed cases. Each formatter decides where
// they go, as libtest's decides in write_run_finish: the text report writes them into its own
// stream, the JUnit report on standard output, whose document must stand alone there, to standard
// error; the JSON stream has fields of its own instead. A line after the summary is added here,
// once for both.
#pragma once

#include <ostream>

#include "harness/reporter.h"

namespace harness {

// Escaped as report_text says; nothing when the suite says nothing.
void write_before_summary(std::ostream& out, const RunEnd& run);

// The shard's line ("shard 2 of 3"), the suite's lines, then the re-run
// line; escaped, and flushed.
void write_after_summary(std::ostream& out, const RunEnd& run);

}  // namespace harness
