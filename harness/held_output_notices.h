// Takes the process layer's notices of output held open and hands each to
// the journal of the case whose thread made the run, with its command as the
// report renders commands. The entry installs it (platform::ListenToRuns) for
// as long as cases run, so that the runner itself installs nothing
// process-wide.
#pragma once

#include <chrono>

#include "platform/process.h"

namespace harness {

class HeldOutputNotices final : public platform::RunListener {
 public:
  // A run on a thread with no journal (outside a case, or on a thread a case
  // started itself) has no case to name, and its notice is dropped.
  void output_held_open(const platform::Command& command, std::chrono::nanoseconds waited) override;
};

}  // namespace harness
