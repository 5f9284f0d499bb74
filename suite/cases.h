// The conformance cases. Each passes by returning and fails by throwing a
// harness::CaseFailure; each makes its own isolated home first.
#pragma once

namespace suite {

// Exit code alone, on an empty home.
void golden_cleanup_session_empty();
void golden_session_resume_empty();
void golden_stop_all();

}  // namespace suite
