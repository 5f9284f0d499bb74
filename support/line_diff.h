// The golden diff: a unified line diff of a golden file against what a run
// wrote, for a person to read beside a mismatch's byte lists (which stay the
// exact record), and as a blessed file's change. Pure: it takes the bytes
// and returns text, and keeps none of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace support {

struct LineDiffLimits {
  // Lines of output after the two header lines; the rest are counted in a
  // last "... N more lines" line.
  std::size_t max_lines = 200;
  // Bytes of output, headers included, before that last line.
  std::size_t max_bytes = 8 * 1024;
  // A longer line shows its first bytes and "<... N more bytes>".
  std::size_t max_line_bytes = 240;
  // Edits the diff looks for before it gives up on a minimal one and shows
  // the differing middle as one hunk that replaces it all.
  std::size_t max_edits = 1000;
};

// The diff of `golden` (old) against `observed` (new), or "" when they are
// equal:
//
//     --- tests/golden/kiv/list_empty.stdout
//     +++ observed
//     @@ -1,4 +1,4 @@
//      first
//     -second<CR>
//     +second
//      third
//     -last
//     +last<SP><SP>
//     \ No newline at end of file
//
// Hunks have 3 lines of context and `@@ -a,b +c,d @@` headers numbered as
// GNU diff numbers them. Lines are compared as they are, each with its own
// line feed, so a line ending in CR LF differs from one ending in LF and a
// last line without a line feed from one with it; nothing is normalised.
// What an eye cannot see is marked: a carriage return as <CR>, a tab as
// <TAB> (anywhere in the line), each space at the end of a line as <SP>, and
// a last line without a line feed by "\ No newline at end of file" after it.
// Other bytes are left as they are, for the report's escaper. A marker can
// coincide with text the tool wrote itself; the byte lists settle it.
//
// Every line starts with `indent`, so that no line of the diff can read as a
// report's section header ("---- NAME ----"), and ends in a line feed. The
// output stays within `limits` whatever the inputs' sizes: the common start
// and end are skipped without being split into lines, and a middle too
// large to diff within max_edits is shown as one hunk.
std::string unified_line_diff(std::string_view golden_label, std::string_view golden,
                              std::string_view observed, const LineDiffLimits& limits = {},
                              std::string_view indent = "    ");

}  // namespace support
