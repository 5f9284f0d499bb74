#include "suite/case_run.h"

#include <string_view>

#include "support/checks.h"
#include "support/golden_observed.h"

namespace suite {

platform::Command direct_command(const support::IsolatedHome& home,
                                 std::span<const std::string_view> args) {
  platform::Command command = support::tool_command(home.path());
  command.args.assign(args.begin(), args.end());
  return command;
}

platform::CommandResult run_case_command(const support::IsolatedHome& home,
                                         const contract::DirectCommand& command) {
  platform::CommandResult run =
      support::run_checked(direct_command(home, command.args), command.launch_failed);
  support::observe_golden_values(command.key, run, command.compares_stdout);
  support::check_exit_code(run, command.key, command.exit_mismatch);
  return run;
}

platform::CommandResult run_case_command(const support::IsolatedHome& home,
                                         const contract::PipedCommand& command) {
  platform::CommandResult run = support::run_checked(
      support::piped_tool_command(home.path(), command.script), command.launch_failed);
  support::observe_golden_values(command.key, run, command.compares_stdout);
  support::check_exit_code(run, command.key, command.exit_mismatch);
  return run;
}

}  // namespace suite
