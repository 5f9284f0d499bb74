#include "suite/direct_case.h"

#include "support/checks.h"

namespace suite {

support::ToolRun run_direct_case(const support::IsolatedHome& home, const DirectCase& spec) {
  support::ToolCommand command = support::tool_command(home.path());
  command.args.assign(spec.args.begin(), spec.args.end());
  const support::ToolRun run = support::run_checked(command, spec.launch_message);
  support::check_exit_code(run, spec.key, spec.exit_code_message);
  return run;
}

}  // namespace suite
