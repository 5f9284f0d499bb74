#include "harness/summary_lines.h"

#include <string>

#include "harness/escape.h"
#include "harness/rerun_line.h"
#include "harness/shard.h"

namespace harness {

void write_before_summary(std::ostream& out, const RunEnd& run) {
  write_report_text(out, run.suite_words.before_summary);
}

// What libtest has no line for comes after all of libtest's, so that a
// reader of libtest's report reads it as it reads libtest's.
void write_after_summary(std::ostream& out, const RunEnd& run) {
  if (run.shard) out << shard_line(*run.shard) << '\n';
  for (const std::string& line : run.suite_words.after_summary) {
    write_report_text(out, line);
    out << '\n';
  }
  if (!run.rerun.empty()) {
    out << rerun_intro(run);
    write_report_text(out, run.rerun);
    out << '\n';
  }
  out.flush();
}

}  // namespace harness
