/*
 * Builds a case's tool command for an isolated home, runs it with a launch check, then checks its
 * exit code before returning the run for the case's own checks.
 */
#include "suite/direct_case.h"

#include <string_view>

#include "support/checks.h"

namespace suite {

support::ToolCommand direct_command(const support::IsolatedHome& home,
                                    std::span<const std::string_view> args) {
  support::ToolCommand command = support::tool_command(home.path());
  command.args.assign(args.begin(), args.end());
  return command;
}

support::ToolRun run_direct_case(const support::IsolatedHome& home, const DirectCase& row) {
  support::ToolRun run = support::run_checked(direct_command(home, row.args), row.launch_message);
  support::check_exit_code(run, row.key, row.exit_code_message);
  return run;
}

}  // namespace suite
