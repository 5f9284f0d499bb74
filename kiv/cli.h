// The command line: picks the command, checks its arguments and ids, and
// runs it against the home named by QEL_HOME.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv {

// The usage text, starting with "Usage:" and ending with a line feed.
std::string_view usage_text();

// Runs the command `args` (the arguments after the program name) names and
// returns the exit status. Throws UsageError, InvalidInput or Failure.
int run_command_line(const std::vector<std::string_view>& args);

// The whole program for the arguments after the program name, as UTF-8 on
// Windows: runs the command and reports any error on standard error.
// Returns the exit status.
int main_with_arguments(const std::vector<std::string>& arguments);

}  // namespace kiv
