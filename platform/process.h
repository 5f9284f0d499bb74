// Runs a child process to its end with its output captured.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_buffer.h"
#include "platform/environment.h"
#include "platform/termination.h"

namespace platform {

struct Command {
  // A path (holding a separator) or a bare name looked up as
  // program_lookup.h describes, as UTF-8 (see path_text.h).
  std::string program;
  std::vector<std::string> args;
  // Set on the child only, on top of the suite's environment; each replaces
  // an inherited variable of the same name.
  EnvOverrides env_overrides;
};

// How the child ended (exit_code: the status of a normal exit, -1 when it
// ended otherwise; on POSIX the signal that ended it), and what it wrote.
struct CommandResult : Termination {
  ByteBuffer stdout_bytes;
  ByteBuffer stderr_bytes;
};

// Starts the child with three fresh pipes on its 0, 1 and 2 and nothing else
// open, closes its standard input at once, drains both output streams on
// threads of their own and waits without a time limit. Throws platform::Error
// when the child cannot be started or waited for, and Interrupted when an
// InterruptWatch cut the run short (interrupt.h). Safe to call from many
// threads at once.
CommandResult run_process(const Command& command);

// Hears of runs whose child has ended while something it started still holds
// its standard output or error open, so that the run goes on waiting for it.
class RunListener {
 public:
  // On the thread that called run_process, once per run, after the child has
  // been gone for `waited`; the run keeps waiting.
  virtual void output_held_open(const Command& command, std::chrono::nanoseconds waited) = 0;

 protected:
  ~RunListener() = default;
};

// How long a run waits for output held open before its listener hears of it.
inline constexpr std::chrono::seconds kDefaultHeldOutputDelay{5};

// While it lives, `listener` hears of every run in the process whose output
// is still open `delay` after its child ended: process-wide, as a run cannot
// be handed a listener by the case that makes it. One at a time, installed by
// a program's entry; its destruction waits for a call in progress.
class ListenToRuns {
 public:
  explicit ListenToRuns(RunListener& listener,
                        std::chrono::nanoseconds delay = kDefaultHeldOutputDelay);
  ~ListenToRuns();
  ListenToRuns(const ListenToRuns&) = delete;
  ListenToRuns& operator=(const ListenToRuns&) = delete;
};

}  // namespace platform
