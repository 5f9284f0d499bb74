#include "platform/running_children.h"

#include <algorithm>

namespace platform::detail {

RunningChildren& running_children() {
  static RunningChildren children;
  return children;
}

void RunningChildren::begin_watch() {
  std::lock_guard lock(mutex_);
  refusing_ = false;
  watched_ = true;
  pending_.clear();
  came_.reset();
  passed_on_ = false;
  from_outside_.reset();
  stopping_ = false;
}

void RunningChildren::end_watch() {
  {
    std::lock_guard lock(mutex_);
    refusing_ = false;
    watched_ = false;
  }
  changed_.notify_all();
}

void RunningChildren::interrupt(Interruption why, bool from_outside) {
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (from_outside && !from_outside_) from_outside_ = why;
    if (!came_) came_ = now;
    pending_.push_back({why, from_outside, now});
    // At once, not when the coordinator gets to it: a run whose child ends
    // on the same Ctrl-C (on Windows the console tells it as it tells the
    // suite) is judged interrupted from this moment on.
    mark_cut_short();
  }
  changed_.notify_all();
}

bool RunningChildren::interrupted() const {
  std::lock_guard lock(mutex_);
  return interrupted_locked();
}

bool RunningChildren::interrupted_locked() const {
  return passed_on_ || !pending_.empty();
}

bool RunningChildren::watched() const {
  std::lock_guard lock(mutex_);
  return watched_;
}

bool RunningChildren::await_interruption(std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, until, [&] { return !watched_ || interrupted_locked(); });
  // What came during an earlier watch is no interruption of this one.
  return watched_ && came_ && *came_ <= until;
}

std::size_t RunningChildren::running() const {
  std::lock_guard lock(mutex_);
  return runs_.size();
}

std::optional<Interruption> RunningChildren::from_outside() const {
  std::lock_guard lock(mutex_);
  return from_outside_;
}

void RunningChildren::coordinate(std::chrono::nanoseconds grace) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
  if (stopping_) return;
  const Pending first = pending_.front();
  pending_.pop_front();
  passed_on_ = true;
  pass_on(first);

  changed_.wait_until(lock, std::chrono::steady_clock::now() + grace,
                      [&] { return stopping_ || !pending_.empty() || runs_.empty(); });
  if (stopping_) return;
  // No child starts any more, so what is on the list now is all there is to
  // end; with every run over, nothing is.
  kill_all();
  pending_.clear();
  changed_.wait(lock, [&] { return stopping_; });
}

void RunningChildren::stop_coordinating() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
}

void RunningChildren::mark_cut_short() {
  refusing_ = true;
  for (RunningChild* run : runs_)
    run->cut_short_ = true;
}

void RunningChildren::pass_on(const Pending& interruption) {
  refusing_ = true;
  // A child started this shortly before the interruption came from outside
  // may have started after it reached the children, and so never hear of it
  // (child.h): waiting the grace period for it would only delay the kill.
  const auto unheard_since = interruption.came - interruption_lead();
  for (RunningChild* run : runs_) {
    run->cut_short_ = true;
    if (interruption.from_outside && run->started_ > unheard_since) {
      end(*run, CutShortBy::kEndAtOnce);
    } else {
      run->child_.process.interrupt(interruption.why);
    }
  }
}

void RunningChildren::kill_all() {
  refusing_ = true;
  for (RunningChild* run : runs_) {
    run->cut_short_ = true;
    // Ended at once already, it is still ended so; otherwise it was still
    // running at the grace period's end or a second interruption.
    if (run->cut_short_by_ != CutShortBy::kEndAtOnce) end(*run, CutShortBy::kKill);
  }
}

void RunningChildren::end(RunningChild& run, CutShortBy how) {
  run.cut_short_by_ = how;
  run.child_.process.kill();
  // What is still open after the kill is held by a process that left the
  // child's group (or job): the run stops waiting for it rather than wait as
  // long as that process lives.
  run.child_.output.abandon();
  run.child_.errors.abandon();
}

RunningChild::RunningChild(const std::string& program, const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment) {
  RunningChildren& children = running_children();
  std::lock_guard lock(children.mutex_);
  if (children.refusing_) throw Interrupted();
  // Room first, so that a child once started is always on the list.
  children.runs_.reserve(children.runs_.size() + 1);
  child_ = start_child(program, argv, environment);
  started_ = std::chrono::steady_clock::now();
  children.runs_.push_back(this);
}

RunningChild::~RunningChild() {
  if (!waited_) {
    try {
      child_.process.wait();
    } catch (...) {
    }
  }
  RunningChildren& children = running_children();
  bool wake = false;
  {
    std::lock_guard lock(children.mutex_);
    std::erase(children.runs_, this);
    // Only the grace period after an interruption was passed on waits for
    // runs to end. Waking the coordinator for every run would cost each run
    // a wake-up of another thread (under a virtual machine an interrupt to
    // another processor) for nothing.
    wake = children.passed_on_;
  }
  if (wake) children.changed_.notify_all();
}

Termination RunningChild::wait() {
  waited_ = true;
  return child_.process.wait();
}

bool RunningChild::cut_short() const {
  const RunningChildren& children = running_children();
  std::lock_guard lock(children.mutex_);
  return cut_short_;
}

CutShortBy RunningChild::cut_short_by() const {
  const RunningChildren& children = running_children();
  std::lock_guard lock(children.mutex_);
  return cut_short_by_;
}

}  // namespace platform::detail
