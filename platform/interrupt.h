// Cutting a run short: what interrupts it, and the watch that, while it lives,
// turns an interruption into an orderly end of every running child.
//
// How an interruption travels. A signal (POSIX: SIGINT, SIGTERM, SIGHUP,
// taken by a thread of its own with sigwait) or a console event (Windows:
// the console's handler thread) reaches OutsideInterruptions, which hands it
// to the list of running children (running_children.h); the report's loss
// comes the same way through InterruptWatch::interrupt. From that moment no
// child starts and every running run is marked cut short. The list's
// coordinator thread then passes the interruption on to each child (POSIX:
// the signal to its process group) and, after the grace period or a second
// interruption, kills what is left and stops waiting for its output. Each
// run_process so cut short throws Interrupted, which the harness's runner
// takes for an interrupted case; the harness asks interrupted() before it
// starts each case and starts no more, writes its report with the cases not
// run, and the entry then calls end_as_interrupted, which ends the process
// as the interruption would have (POSIX: the same signal; Windows: the
// status of Ctrl-C), or returns for one from within, whose status is the
// harness's own.
//
// On Windows the console tells the children and the suite at once, and the
// suite's handler runs a little after. A child may therefore end on an
// interruption before the suite has heard of it: such a run returns its
// result and tells its thread's listener until when one may still come
// (ThreadListener::run_unsettled), and whoever judges it asks
// await_interruption. And a child started in between is never told: it is
// ended at once when the interruption is passed on, rather than after the
// grace period (CutShortBy::kEndAtOnce).
#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

namespace platform {

// Why the runs are cut short. The first three come from outside: on POSIX
// SIGINT, SIGTERM and SIGHUP; on Windows Ctrl-C, Ctrl-Break and the console
// closing (or the session ending). kOutputLost comes from within: the suite
// can no longer write its report.
enum class Interruption { kInterrupt, kTerminate, kHangUp, kOutputLost };

// Thrown by run_process for a run that an interruption cut short, and for one
// asked to start once the runs are being cut short. It is not a
// platform::Error, so a case never takes it for a launch error.
class Interrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "the run was interrupted"; }
};

// How long the children of an interrupted run may take to end after the
// interruption is passed on, before they are killed.
inline constexpr std::chrono::seconds kGracePeriod{3};

// How an interruption ended a run it cut short.
enum class CutShortBy {
  // The run's child ended once the interruption reached it.
  kInterruption,
  // The child started so shortly before the suite heard of an interruption
  // from outside that it may never have been told of it: it was ended at
  // once.
  kEndAtOnce,
  // It was still running at the grace period's end, or at a second
  // interruption, and was killed.
  kKill,
};

namespace detail {
class OutsideInterruptions;
}

// While it lives, the interruptions from outside are taken from the process's
// default handling and, like one from within (interrupt()), cut every run
// short: no child starts any more, each running child gets the interruption
// (on POSIX its whole process group gets the signal), and those still running
// after `grace` are killed, with their output no longer waited for. A second
// interruption during the grace period kills them at once. The runs then end
// by throwing Interrupted.
//
// One at a time in a process. Make it before the process starts any thread:
// on POSIX it blocks the signals in the calling thread, and only threads
// started afterwards inherit that. SIGPIPE is ignored while it lives, so that
// a closed reader of the report is an error to handle, not the suite's end.
class InterruptWatch {
 public:
  explicit InterruptWatch(std::chrono::nanoseconds grace = kGracePeriod);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // Cuts the runs short from within, as an outside interruption would; a
  // second call during the grace period kills the children at once. Safe
  // from any thread.
  void interrupt(Interruption why);
  // Whether the runs are being cut short, for whatever reason.
  bool interrupted() const;
  // The first interruption that came from outside, if one did.
  std::optional<Interruption> from_outside() const;

  // Stops watching and, when an interruption came from outside, ends the
  // process as that interruption would have ended it unwatched: on POSIX by
  // the same signal with its default action. Returns when none came, or if
  // the process outlives that.
  void end_as_interrupted();

 private:
  void stop_watching();

  // Made first and dropped first: it delivers to the coordinator.
  std::unique_ptr<detail::OutsideInterruptions> outside_;
  std::jthread coordinator_;
};

// Waits until `until` for an interruption, while a watch lives, and says
// whether one came at or before `until`; with no watch none can, and it
// answers at once, as it does for a time already past. It wakes as soon as
// one comes. For the verdict on a run that ended while one may have been on
// its way (ThreadListener::run_unsettled). Safe from any thread.
bool await_interruption(std::chrono::steady_clock::time_point until);

}  // namespace platform
