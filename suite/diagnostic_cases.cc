// Cases that pin down what the tool tells its user beyond the exit code.
#include "suite/case_run.h"
#include "suite/cases.h"
#include "support/checks.h"
#include "support/contract.h"

namespace suite {

// Runs the list command in a fresh isolated home and fails with kHintMissing unless standard error
// contains kHint somewhere.
void golden_list_empty() {
  namespace c = contract::list_empty;
  const support::IsolatedHome home = support::isolated_home();
  const platform::CommandResult run = run_case_command(home, c::kCommand);
  support::check_contains(support::stderr_text(run), c::kHint, c::kHintMissing);
}

void golden_unknown_cmd() {
  namespace c = contract::unknown_cmd;
  const support::IsolatedHome home = support::isolated_home();
  const platform::CommandResult run = run_case_command(home, c::kCommand);
  const std::string errors = support::stderr_text(run);
  // The command marker is checked first, so standard error lacking both markers reports only the
  // missing command marker.
  support::check_contains(errors, c::kCommandMarker, c::kCommandMissing);
  support::check_contains(errors, c::kUsageMarker, c::kUsageMissing);
}

void golden_stop_nonexistent() {
  namespace c = contract::stop_nonexistent;
  const support::IsolatedHome home = support::isolated_home();
  const platform::CommandResult run = run_case_command(home, c::kCommand);
  // Same shape as the list case: one isolated home, one run, one substring check on standard
  // error.
  support::check_contains(support::stderr_text(run), c::kMarker, c::kMarkerMissing);
}

}  // namespace suite
