#include <csignal>

#include "platform/termination.h"

namespace platform {

std::string_view signal_name(int signal) {
  // The numbers differ between systems, so the table is built from the
  // system's own constants.
  switch (signal) {
    case SIGABRT: return "SIGABRT";
    case SIGALRM: return "SIGALRM";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGHUP: return "SIGHUP";
    case SIGILL: return "SIGILL";
    case SIGINT: return "SIGINT";
    case SIGKILL: return "SIGKILL";
    case SIGPIPE: return "SIGPIPE";
    case SIGQUIT: return "SIGQUIT";
    case SIGSEGV: return "SIGSEGV";
    case SIGSYS: return "SIGSYS";
    case SIGTERM: return "SIGTERM";
    case SIGTRAP: return "SIGTRAP";
    case SIGUSR1: return "SIGUSR1";
    case SIGUSR2: return "SIGUSR2";
    case SIGXCPU: return "SIGXCPU";
    case SIGXFSZ: return "SIGXFSZ";
    default: return {};
  }
}

bool only_without_an_exit(std::int32_t exit_code) {
  return exit_code == -1;
}

// bash runs on the same system, and numbers signals as it does.
std::string_view bash_signal_name(int signal) {
  return signal_name(signal);
}

int bash_signal_max() {
  return NSIG - 1;
}

}  // namespace platform
