// How a child process ended, told apart beyond the status a check compares:
// a POSIX child killed by a signal has no status at all, and a Windows child
// that crashed has a status that only reads as a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct Termination {
  // The status as the checks compare it: that of a normal exit (on Windows
  // the 32-bit status read as signed), or -1 when the child did not exit
  // normally (POSIX).
  std::int32_t exit_code = -1;
  // POSIX: the signal that ended a child that did not exit normally; 0 when
  // it exited. Always 0 on Windows, where no signal ends a process.
  int signal = 0;
  // POSIX: whether the wait reported a core dumped by that signal.
  bool core_dumped = false;
};

// The end as a person reads it, in one line:
//   "exited with code 3"
//   "killed by signal 11 (SIGSEGV), core dumped"
//   "exited with status 0xC0000005 (STATUS_ACCESS_VIOLATION)"
// A status of 0xC0000000 or more (the Windows error statuses; no POSIX exit
// reaches it) is written in hex with its NTSTATUS name when it is a common
// one; a signal or a status the tables lack is written without a name.
std::string termination_text(const Termination& termination);

// The signal's constant name ("SIGSEGV"), or empty for a signal the table
// lacks (and for every signal on Windows). Not strsignal's description,
// which names no constant and is translated.
std::string_view signal_name(int signal);

// The NTSTATUS constant name of a common crash or Ctrl-C status
// ("STATUS_ACCESS_VIOLATION" for 0xC0000005), or empty.
std::string_view ntstatus_name(std::uint32_t status);

}  // namespace platform
