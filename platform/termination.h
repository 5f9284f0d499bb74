// How a child process ended, told apart beyond the status a check compares:
// a POSIX child killed by a signal has no status at all, and a Windows child
// that crashed has a status that only reads as a number. Also what bash's
// status says of the command it ran, for a run through bash.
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

// Whether the platform reported an exit code: false for a POSIX child that
// a signal ended, whose exit_code -1 stands for none.
inline bool has_exit_code(const Termination& termination) {
  return termination.signal == 0;
}

// Whether the status is a Windows NTSTATUS error that the system, not the
// program, set: severity "error" with the customer bit clear, 0xC0000000 to
// 0xDFFFFFFF. A crash (0xC0000005), a stack overflow (0xC00000FD), a console
// Ctrl-C (0xC000013A), a DLL that could not be found (0xC0000135). A status
// of 0xE0000000 or more, such as 0xFFFFFFFF from a program's `return -1`,
// is a program's own exit code, as is everything below 0xC0000000.
inline bool is_error_status(std::uint32_t status) {
  return status >= 0xC0000000u && status < 0xE0000000u;
}

// Whether the child ended by an exit of its own: not when a signal ended it
// (POSIX), nor with an error status (Windows; no POSIX exit reaches one).
inline bool exited_normally(const Termination& termination) {
  return has_exit_code(termination) &&
         !is_error_status(static_cast<std::uint32_t>(termination.exit_code));
}

// Whether only a child that did not exit normally is observed with
// `exit_code`: on POSIX -1, the code of a child a signal ended, since an
// exit gives 0 to 255; on Windows an error status.
bool only_without_an_exit(std::int32_t exit_code);

// The end as a person reads it, in one line:
//   "exited with code 3"
//   "exited with code -1"
//   "killed by signal 11 (SIGSEGV), core dumped"
//   "exited with status 0xC0000005 (STATUS_ACCESS_VIOLATION)"
// An error status is written in hex with its NTSTATUS name when it is a
// common one; a signal or a status the tables lack is written without a
// name. Every other status is an exit code, negative ones included.
std::string termination_text(const Termination& termination);

// What bash's exit status says of the command it ran, when it is not the
// command's own: 126 (bash found it but could not run it), 127 (bash found
// no such command), or 128 + N for a command that signal N ended, N being a
// signal number of the bash the platform runs:
//   "bash could not run the command" (126)
//   "bash could not find the command" (127)
//   "the command was killed by signal 11 (SIGSEGV)" (139)
// Empty for any other status, which is the command's own.
std::string bash_status_text(std::int32_t status);

// The signal's constant name ("SIGSEGV"), or empty for a signal the table
// lacks (and for every signal on Windows). Not strsignal's description,
// which names no constant and is translated.
std::string_view signal_name(int signal);

// The name of signal N as the bash the platform runs numbers it: the
// system's own on POSIX, Cygwin's on Windows (the bash of MSYS2 and of Git
// for Windows), or empty for a signal the table lacks.
std::string_view bash_signal_name(int signal);
// The highest signal number of that bash.
int bash_signal_max();

// The NTSTATUS constant name of a common crash or Ctrl-C status
// ("STATUS_ACCESS_VIOLATION" for 0xC0000005), or empty.
std::string_view ntstatus_name(std::uint32_t status);

}  // namespace platform
