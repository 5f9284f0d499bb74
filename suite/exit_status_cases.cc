// Cases judged by the exit code alone: what the tool does on empty state.
// Their output is captured and not looked at.
#include "suite/case_run.h"
#include "suite/cases.h"
#include "support/contract.h"

namespace suite {
namespace {

void exit_status_case(const contract::DirectCommand& command) {
  const support::IsolatedHome home = support::isolated_home();
  run_case_command(home, command);
}

}  // namespace

void golden_cleanup_session_empty() {
  namespace c = contract::cleanup_session_empty;
  exit_status_case(c::kCommand);
}

void golden_session_resume_empty() {
  namespace c = contract::session_resume_empty;
  exit_status_case(c::kCommand);
}

void golden_stop_all() {
  namespace c = contract::stop_all;
  exit_status_case(c::kCommand);
}

}  // namespace suite
