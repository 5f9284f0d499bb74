// The runs in progress in the whole process: the one piece of process-wide
// state of the process layer. An interruption comes to the process, not to
// a case, and must reach every running child whichever thread started it,
// and no child may start once it has come; the list lives here, behind a
// lock of its own, and nowhere else.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/child.h"
#include "platform/interrupt.h"
#include "platform/process.h"

namespace platform::detail {

class RegisteredChild;

struct RunRegistry {
  std::mutex mutex;
  // Told when a run ends, and by InterruptWatch when an interruption comes.
  std::condition_variable changed;
  std::vector<RegisteredChild*> runs;
  // Set while the runs are being cut short: no child may start.
  bool refusing = false;
  // Whether an InterruptWatch lives, so that an interruption can come at all.
  bool watched = false;
  RunListener* listener = nullptr;
  std::chrono::nanoseconds held_output_delay = std::chrono::seconds(5);
};

RunRegistry& run_registry();

// With the registry's lock held: refuse new children and mark every running
// run as cut short, passing nothing on yet.
void mark_runs_cut_short(RunRegistry& registry);
// With the registry's lock held: refuse new children and pass `why` on to
// every running one.
void interrupt_runs(RunRegistry& registry, Interruption why);
// With the registry's lock held: kill every running child and stop waiting
// for its output.
void kill_runs(RunRegistry& registry);

// A started child on the registry's list for as long as it lives.
class RegisteredChild {
 public:
  // Starts the child under the registry's lock, so that an interruption
  // either finds it on the list or keeps it from starting. Throws
  // Interrupted while the runs are being cut short, else as start_child.
  RegisteredChild(const std::string& program, const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment);
  // Waits for the child if the run has not, still on the list so that an
  // interruption can end it, then leaves the list.
  ~RegisteredChild();
  RegisteredChild(const RegisteredChild&) = delete;
  RegisteredChild& operator=(const RegisteredChild&) = delete;

  StartedChild& child() { return child_; }
  std::int32_t wait();
  // Whether an interruption reached this run.
  bool cut_short();
  // Whether one reaches it within `limit`, while a watch lives to bring one.
  bool await_cut_short(std::chrono::nanoseconds limit);

 private:
  friend void mark_runs_cut_short(RunRegistry&);
  friend void interrupt_runs(RunRegistry&, Interruption);
  friend void kill_runs(RunRegistry&);

  StartedChild child_;
  bool waited_ = false;
  // Guarded by the registry's lock.
  bool cut_short_ = false;
};

}  // namespace platform::detail
