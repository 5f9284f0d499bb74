#include <iterator>

#include "platform/termination.h"

namespace platform {

std::string_view signal_name(int) {
  // No signal ends a Windows process: a crash shows in its status instead
  // (ntstatus_name).
  return {};
}

bool only_without_an_exit(std::int32_t exit_code) {
  return is_error_status(static_cast<std::uint32_t>(exit_code));
}

std::string_view bash_signal_name(int signal) {
  // A Windows bash is Cygwin's (MSYS2, Git for Windows), whose numbers are
  // BSD's rather than Linux's. It reports a native program that crashed as
  // killed by SIGSEGV or SIGILL, and one that Ctrl-C ended by SIGINT.
  static constexpr std::string_view kNames[] = {
      "",        "SIGHUP",  "SIGINT",    "SIGQUIT", "SIGILL",   "SIGTRAP", "SIGABRT", "SIGEMT",
      "SIGFPE",  "SIGKILL", "SIGBUS",    "SIGSEGV", "SIGSYS",   "SIGPIPE", "SIGALRM", "SIGTERM",
      "SIGURG",  "SIGSTOP", "SIGTSTP",   "SIGCONT", "SIGCHLD",  "SIGTTIN", "SIGTTOU", "SIGIO",
      "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH", "SIGPWR",  "SIGUSR1", "SIGUSR2"};
  if (signal < 1 || signal >= static_cast<int>(std::size(kNames))) return {};
  return kNames[signal];
}

// Cygwin's NSIG is 65.
int bash_signal_max() {
  return 64;
}

}  // namespace platform
