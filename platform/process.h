// Runs a child process to its end with its output captured.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_buffer.h"
#include "platform/environment.h"
#include "platform/interrupt.h"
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

// Thrown by run_process for a run cut short once its child had started: what
// the child wrote until then and how it ended, so that the run can still be
// shown to the person who cut it short.
class InterruptedRun : public Interrupted {
 public:
  InterruptedRun(CommandResult captured, CutShortBy how)
      : captured_(std::move(captured)), how_(how) {}
  const CommandResult& captured() const noexcept { return captured_; }
  // How the interruption ended the child.
  CutShortBy how() const noexcept { return how_; }

 private:
  CommandResult captured_;
  CutShortBy how_;
};

// The path run_process would start for `command`: the program looked up as
// program_lookup.h describes, with the child's PATH and the suite's. Throws
// platform::Error when the lookup fails.
std::string program_path(const Command& command);

// Starts the child with three fresh pipes on its 0, 1 and 2 and nothing else
// open, closes its standard input at once, drains both output streams on
// threads of their own and waits without a time limit. Throws platform::Error
// when the child cannot be started or waited for, and Interrupted when an
// InterruptWatch cut the run short (interrupt.h), InterruptedRun once the
// child had started. When the child has ended but its output stays open,
// the calling thread's listener hears of it, and of a result an
// interruption may still overtake (thread_listener.h). Safe to call from
// many threads at once.
CommandResult run_process(const Command& command);

}  // namespace platform
