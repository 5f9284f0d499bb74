// Cases judged by the exit code alone: what the tool does on empty state.
// Their output is captured and not looked at.
#include "suite/cases.h"
#include "suite/direct_case.h"
#include "support/contract.h"

namespace suite {
namespace {

void exit_status_case(const DirectCase& row) {
  const support::IsolatedHome home = support::isolated_home();
  run_direct_case(home, row);
}

}  // namespace

void golden_cleanup_session_empty() {
  namespace c = contract::cleanup_session_empty;
  exit_status_case({c::kKey, c::kArgs, c::kLaunch, c::kExitMismatch});
}

void golden_session_resume_empty() {
  namespace c = contract::session_resume_empty;
  exit_status_case({c::kKey, c::kArgs, c::kLaunch, c::kExitMismatch});
}

void golden_stop_all() {
  namespace c = contract::stop_all;
  exit_status_case({c::kKey, c::kArgs, c::kLaunch, c::kExitMismatch});
}

}  // namespace suite
