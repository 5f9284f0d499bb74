// Cases that follow a listener's life: set up, delivered to, stopped.
#include "platform/error.h"
#include "suite/case_run.h"
#include "suite/cases.h"
#include "support/checks.h"
#include "support/contract.h"

namespace suite {

void golden_setup() {
  namespace c = contract::setup;
  const support::IsolatedHome home = support::isolated_home();
  const platform::CommandResult run = run_case_command(home, c::kCommand);
  support::check_contains(support::stderr_text(run), c::kMarker, c::kMarkerMissing);
  support::check_exists(home.path(), c::kReadyMarker);
}

void golden_deliver() {
  namespace c = contract::deliver;
  const support::IsolatedHome home = support::isolated_home();
  // The setup run counts only for its start; what it reports is not judged.
  support::run_checked(direct_command(home, c::kSetupArgs), c::kSetupLaunch);

  const platform::CommandResult delivery = run_case_command(home, c::kCommand);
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
  const platform::CommandResult run = run_case_command(home, c::kCommand);
  support::check_contains(support::stderr_text(run), c::kMarker, c::kMarkerMissing);
}

}  // namespace suite
