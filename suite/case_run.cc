#include "suite/case_run.h"

#include <string_view>

#include "support/checks.h"
#include "support/golden_observed.h"

namespace suite {

namespace {

// The checks every case makes of its command's run, in the order they fail:
// the exit code, then standard output when the contract says the case
// compares it. The golden output is read only once the exit code matched.
template <typename ContractCommand>
platform::CommandResult settle(const platform::Command& ran, const ContractCommand& command) {
  platform::CommandResult run = support::run_checked(ran, command.launch_failed);
  support::observe_golden_values(command.key, ran, run, command.compares_stdout);
  support::check_exit_code(run, command.key, command.exit_mismatch);
  if (command.compares_stdout) support::check_stdout(run, command.key);
  return run;
}

}  // namespace

platform::Command direct_command(const support::IsolatedHome& home,
                                 std::span<const std::string_view> args) {
  platform::Command command = support::tool_command(home.path());
  command.args.assign(args.begin(), args.end());
  return command;
}

platform::CommandResult run_case_command(const support::IsolatedHome& home,
                                         const contract::DirectCommand& command) {
  return settle(direct_command(home, command.args), command);
}

platform::CommandResult run_case_command(const support::IsolatedHome& home,
                                         const contract::PipedCommand& command) {
  return settle(support::piped_tool_command(home.path(), command.script), command);
}

}  // namespace suite
