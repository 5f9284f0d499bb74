// The conformance cases. Each passes by returning and fails by throwing a
// harness::CaseFailure; each makes its own isolated home first.
#pragma once

namespace suite {

// Exit code alone, on an empty home.
void golden_cleanup_session_empty();
void golden_session_resume_empty();
void golden_stop_all();

// What the tool tells its user: exact empty listing, diagnostics in stderr.
void golden_list_empty();
void golden_stop_nonexistent();
void golden_unknown_cmd();

// A listener's life: set up with its ready marker, delivered to, stopped.
void golden_deliver();
void golden_deliver_no_target();
void golden_setup();

}  // namespace suite
