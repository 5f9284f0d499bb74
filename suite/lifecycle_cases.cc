// Cases that follow a listener's life: set up, delivered to, stopped.
#include "platform/error.h"
#include "suite/cases.h"
#include "suite/direct_case.h"
#include "support/checks.h"
#include "support/contract.h"

namespace suite {

void golden_setup() {
  namespace c = contract::setup;
  const support::IsolatedHome home = support::isolated_home();
  const support::ToolRun run =
      run_direct_case(home, {c::kKey, c::kArgs, c::kLaunch, c::kExitMismatch});
  support::check_contains(support::stderr_text(run), c::kMarker, c::kMarkerMissing);
  support::check_exists(home.path(), c::kReadyMarker);
}

void golden_deliver() {
  namespace c = contract::deliver;
  const support::IsolatedHome home = support::isolated_home();
  // The setup run counts only for its start; what it reports is not judged.
  support::run_checked(direct_command(home, c::kSetupArgs), c::kSetupLaunch);

  const support::ToolRun delivery =
      support::run_checked(support::piped_tool_command(home.path(), c::kScript), c::kLaunch);
  support::check_exit_code(delivery, c::kKey, c::kExitMismatch);
  support::check_contains(support::stderr_text(delivery), c::kMarker, c::kMarkerMissing);

  // Reached only when every check passed. The stop is built afresh, so it
  // reads KIV_BINARY again, and whatever it does is ignored.
  try {
    support::run(direct_command(home, c::kStopArgs));
  } catch (const platform::Error&) {
  }
}

void golden_deliver_no_target() {
  namespace c = contract::deliver_no_target;
  const support::IsolatedHome home = support::isolated_home();
  const support::ToolRun run =
      support::run_checked(support::piped_tool_command(home.path(), c::kScript), c::kLaunch);
  support::check_exit_code(run, c::kKey, c::kExitMismatch);
  support::check_contains(support::stderr_text(run), c::kMarker, c::kMarkerMissing);
}

}  // namespace suite
