// What kiv says. Results a script may read (list) go to standard output;
// status lines and diagnostics go to standard error.
#pragma once

#include <string_view>

namespace kiv {

// Writes `line` and a line feed to standard error.
void say(std::string_view line);

// Writes `line` and a line feed to standard output.
void print_line(std::string_view line);

// Flushes standard output; throws Failure when anything written to it was
// lost, so that `kiv list > full-disk` does not claim success.
void finish_output();

}  // namespace kiv
