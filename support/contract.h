// What the suite fixes about the tool: the command lines of its cases, the
// markers it must write, the scripts that feed it a message, and the message
// each of a case's own checks fails with. Each is a whole literal, so that a
// message can be found in the source by grepping for what the report shows.
// The frames that support's checks put around them (the equality assertion,
// a golden file that cannot be read, a missing path) are support's own
// (support/checks.cc, support/golden.cc).
#pragma once

#include <span>
#include <string_view>

namespace contract {

// What a case runs and what its first checks fail with: the launch, and the
// exit code against the golden file named by `key`. A direct command runs
// the tool with `args`; a piped one runs `script` through bash, with "{}"
// standing for the tool. `compares_stdout`: the run's standard output is
// compared with the key's golden output too (suite/case_run.h does it), and
// --bless and --dump write it; so every golden file the command's run
// settles follows from this one entry.
struct DirectCommand {
  std::string_view key;
  std::span<const std::string_view> args;
  std::string_view launch_failed;
  std::string_view exit_mismatch;
  bool compares_stdout = false;
};

struct PipedCommand {
  std::string_view key;
  std::string_view script;
  std::string_view launch_failed;
  std::string_view exit_mismatch;
  bool compares_stdout = false;
};

// One run of the tool a case makes, in the order it makes them, and what
// the case judges of it: for its own command (`direct` or `piped`), the exit
// code against the golden file and what the command says further; for
// another run (`args`), that it starts, or, when it is made only once every
// check passed, nothing at all. A case that stops early has still these
// runs in its contract, which a person reproducing it runs by hand.
struct Run {
  const DirectCommand* direct = nullptr;
  const PipedCommand* piped = nullptr;
  std::span<const std::string_view> args = {};
  bool after_checks = false;
};

namespace cleanup_session_empty {
inline constexpr std::string_view kKey = "cleanup_session_empty";
inline constexpr std::string_view kArgs[] = {"cleanup-session"};
inline constexpr DirectCommand kCommand = {kKey, kArgs, "failed to run kiv.sh cleanup-session",
                                           "exit code mismatch for cleanup_session_empty"};
inline constexpr Run kRuns[] = {{.direct = &kCommand}};
}  // namespace cleanup_session_empty

namespace deliver {
inline constexpr std::string_view kKey = "deliver";
inline constexpr std::string_view kSetupArgs[] = {"setup", "recvr"};
inline constexpr std::string_view kSetupLaunch = "setup recvr failed";
inline constexpr PipedCommand kCommand = {kKey, "echo 'hello world' | {} deliver recvr senderid",
                                          "deliver failed", "exit code mismatch for deliver"};
inline constexpr std::string_view kMarker = "SENT:recvr";
inline constexpr std::string_view kMarkerMissing =
    "deliver stderr should contain 'SENT:recvr', got: ";
inline constexpr std::string_view kStopArgs[] = {"stop", "recvr"};
// The setup counts only for its start; the stop is made once every check
// passed, and whatever it does is ignored.
inline constexpr Run kRuns[] = {
    {.args = kSetupArgs}, {.piped = &kCommand}, {.args = kStopArgs, .after_checks = true}};
}  // namespace deliver

namespace deliver_no_target {
inline constexpr std::string_view kKey = "deliver_no_target";
inline constexpr PipedCommand kCommand = {kKey, "echo 'msg' | {} deliver nosuchid fromid",
                                          "deliver_no_target failed",
                                          "exit code mismatch for deliver_no_target"};
inline constexpr std::string_view kMarker = "NO_PERCH:nosuchid";
inline constexpr std::string_view kMarkerMissing =
    "deliver_no_target stderr should contain 'NO_PERCH:nosuchid', got: ";
inline constexpr Run kRuns[] = {{.piped = &kCommand}};
}  // namespace deliver_no_target

namespace list_empty {
inline constexpr std::string_view kKey = "list_empty";
inline constexpr std::string_view kArgs[] = {"list"};
inline constexpr DirectCommand kCommand = {kKey, kArgs, "failed to run kiv.sh list",
                                           "exit code mismatch for list_empty", true};
inline constexpr std::string_view kHint = "No online listeners. Pass --all to include offline.";
inline constexpr std::string_view kHintMissing =
    "list_empty stderr should contain the LIST-05 hint, got: ";
inline constexpr Run kRuns[] = {{.direct = &kCommand}};
}  // namespace list_empty

namespace session_resume_empty {
inline constexpr std::string_view kKey = "session_resume_empty";
inline constexpr std::string_view kArgs[] = {"session-resume"};
inline constexpr DirectCommand kCommand = {kKey, kArgs, "failed to run kiv.sh session-resume",
                                           "exit code mismatch for session_resume_empty"};
inline constexpr Run kRuns[] = {{.direct = &kCommand}};
}  // namespace session_resume_empty

namespace setup {
inline constexpr std::string_view kKey = "setup";
inline constexpr std::string_view kArgs[] = {"setup", "testid"};
inline constexpr DirectCommand kCommand = {kKey, kArgs, "failed to run kiv.sh setup testid",
                                           "exit code mismatch for setup"};
inline constexpr std::string_view kMarker = "READY:testid";
inline constexpr std::string_view kMarkerMissing =
    "setup stderr should contain 'READY:testid', got: ";
inline constexpr std::string_view kReadyMarker = ".qel/kivery/testid/ready";
inline constexpr Run kRuns[] = {{.direct = &kCommand}};
}  // namespace setup

namespace stop_all {
inline constexpr std::string_view kKey = "stop_all";
inline constexpr std::string_view kArgs[] = {"stop", "--all"};
inline constexpr DirectCommand kCommand = {kKey, kArgs, "failed to run kiv.sh stop --all",
                                           "exit code mismatch for stop_all"};
inline constexpr Run kRuns[] = {{.direct = &kCommand}};
}  // namespace stop_all

namespace stop_nonexistent {
inline constexpr std::string_view kKey = "stop_nonexistent";
inline constexpr std::string_view kArgs[] = {"stop", "nosuchid"};
inline constexpr DirectCommand kCommand = {kKey, kArgs, "failed to run kiv.sh stop nosuchid",
                                           "exit code mismatch for stop_nonexistent"};
inline constexpr std::string_view kMarker = "STOPPED:nosuchid";
inline constexpr std::string_view kMarkerMissing =
    "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: ";
inline constexpr Run kRuns[] = {{.direct = &kCommand}};
}  // namespace stop_nonexistent

namespace unknown_cmd {
inline constexpr std::string_view kKey = "unknown_cmd";
inline constexpr std::string_view kArgs[] = {"foobar"};
inline constexpr DirectCommand kCommand = {kKey, kArgs, "failed to run kiv.sh foobar",
                                           "exit code mismatch for unknown_cmd"};
inline constexpr std::string_view kCommandMarker = "foobar";
inline constexpr std::string_view kCommandMissing =
    "unknown_cmd stderr should mention 'foobar', got: ";
inline constexpr std::string_view kUsageMarker = "Usage:";
inline constexpr std::string_view kUsageMissing =
    "unknown_cmd stderr should contain 'Usage:', got: ";
inline constexpr Run kRuns[] = {{.direct = &kCommand}};
}  // namespace unknown_cmd

}  // namespace contract
