// The children running in the whole process, and the course of an
// interruption through them: the process-wide state of interruption, beside
// what each platform needs to hear of one (the signal mask on POSIX, the
// console's handler on Windows). An interruption comes to the process, not
// to a case, and must reach every running child whichever thread started
// it, and no child may start once it has come; the list, the interruptions
// still to be handled and the coordinator's wait all live here, behind one
// lock that only this class and its entries take.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/child.h"
#include "platform/interrupt.h"

namespace platform::detail {

class RunningChild;

// An interruption as it came, for the coordinator to pass on.
struct Pending {
  Interruption why;
  bool from_outside;
  std::chrono::steady_clock::time_point came;
};

class RunningChildren {
 public:
  // Starts a watch's time afresh: children may start, and nothing has
  // interrupted them yet. From here on an interruption can come.
  void begin_watch();
  // No interruption can come any more; a run waiting for one waits no more,
  // and the children of a later watch start afresh.
  void end_watch();

  // Takes an interruption, from outside or from within: from this moment no
  // child starts and every running run is cut short, while the coordinator
  // passes it on. Safe from any thread; does not block for long.
  void interrupt(Interruption why, bool from_outside);
  // Whether the runs are being cut short, for whatever reason.
  bool interrupted() const;
  // The first interruption that came from outside, if one did.
  std::optional<Interruption> from_outside() const;
  // Whether a watch lives, so that an interruption can come at all.
  bool watched() const;
  // How many children are on the list now: for tests that must act while
  // one is.
  std::size_t running() const;
  // Whether an interruption came at or before `until`, waiting till then
  // while a watch lives; at once once one has come or the watch has ended.
  bool await_interruption(std::chrono::steady_clock::time_point until);

  // The coordinator's course, on a thread of its own until stop_coordinating:
  // pass the first interruption on to every running child, give them `grace`
  // to end, then kill what is left. A second interruption ends the grace
  // period at once.
  void coordinate(std::chrono::nanoseconds grace);
  void stop_coordinating();

 private:
  friend class RunningChild;

  // With the lock held: refuse new children and mark every running run as
  // cut short, passing nothing on yet.
  void mark_cut_short();
  // With the lock held: refuse new children and pass the interruption on to
  // every running one, or end at once one that may never hear of it.
  void pass_on(const Pending& interruption);
  // With the lock held: kill every running child and stop waiting for its
  // output.
  void kill_all();
  // With the lock held: kill the run's child and stop waiting for its
  // output, noting how the interruption ended it.
  static void end(RunningChild& run, CutShortBy how);
  // With the lock held: interrupted().
  bool interrupted_locked() const;

  mutable std::mutex mutex_;
  // Told when a run ends, when an interruption comes and when a watch ends.
  std::condition_variable changed_;
  std::vector<RunningChild*> runs_;
  // Set while the runs are being cut short: no child may start.
  bool refusing_ = false;
  // Whether a watch lives, so that an interruption can come at all.
  bool watched_ = false;
  // Taken by interrupt(), handed out by the coordinator.
  std::deque<Pending> pending_;
  // When the first interruption of the watch came.
  std::optional<std::chrono::steady_clock::time_point> came_;
  // Whether the coordinator has passed an interruption on.
  bool passed_on_ = false;
  std::optional<Interruption> from_outside_;
  bool stopping_ = false;
};

RunningChildren& running_children();

// A started child on the list of running children for as long as it lives.
class RunningChild {
 public:
  // Starts the child under the list's lock, so that an interruption either
  // finds it on the list or keeps it from starting. Throws Interrupted while
  // the runs are being cut short, else as start_child.
  RunningChild(const std::string& program, const std::vector<std::string>& argv,
               const std::vector<std::string>& environment);
  // Waits for the child if the run has not, still on the list so that an
  // interruption can end it, then leaves the list.
  ~RunningChild();
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;

  StartedChild& child() { return child_; }
  Termination wait();
  // Whether an interruption reached this run.
  bool cut_short() const;
  // How it ended the run, once it has.
  CutShortBy cut_short_by() const;

 private:
  friend class RunningChildren;

  StartedChild child_;
  bool waited_ = false;
  std::chrono::steady_clock::time_point started_;
  // Guarded by the list's lock.
  bool cut_short_ = false;
  CutShortBy cut_short_by_ = CutShortBy::kInterruption;
};

}  // namespace platform::detail
