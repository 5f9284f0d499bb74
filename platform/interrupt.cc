#include "platform/interrupt.h"

#include <mutex>
#include <optional>

#include "platform/outside_interruptions.h"
#include "platform/running_children.h"

namespace platform {

InterruptWatch::InterruptWatch(std::chrono::nanoseconds grace) : grace_(grace) {
  // Watching first: on POSIX the coordinator must be started with the
  // signals already blocked, as every thread after it is. What is delivered
  // before it runs waits for it.
  outside_ =
      std::make_unique<detail::OutsideInterruptions>([this](Interruption why) { deliver(why); });
  try {
    coordinator_ = std::jthread([this](std::stop_token stop) { coordinate(std::move(stop)); });
  } catch (...) {
    outside_.reset();
    throw;
  }
  detail::RunRegistry& registry = detail::run_registry();
  std::lock_guard lock(registry.mutex);
  registry.watched = true;
}

InterruptWatch::~InterruptWatch() {
  stop_watching();
  // The runs of a later watch start afresh.
  detail::RunRegistry& registry = detail::run_registry();
  {
    std::lock_guard lock(registry.mutex);
    registry.refusing = false;
    registry.watched = false;
  }
  // A run waiting for an interruption that may be on its way waits no more.
  registry.changed.notify_all();
}

void InterruptWatch::interrupt(Interruption why) {
  detail::RunRegistry& registry = detail::run_registry();
  {
    std::lock_guard lock(registry.mutex);
    pending_.push_back(why);
    detail::mark_runs_cut_short(registry);
  }
  registry.changed.notify_all();
}

void InterruptWatch::deliver(Interruption why) {
  detail::RunRegistry& registry = detail::run_registry();
  {
    std::lock_guard lock(registry.mutex);
    if (!from_outside_) from_outside_ = why;
    pending_.push_back(why);
    // At once, not when the coordinator gets to it: a run whose child ends
    // on the same Ctrl-C (on Windows the console tells it as it tells the
    // suite) is judged interrupted from this moment on.
    detail::mark_runs_cut_short(registry);
  }
  registry.changed.notify_all();
}

bool InterruptWatch::interrupted() const {
  std::lock_guard lock(detail::run_registry().mutex);
  return interrupted_ || !pending_.empty();
}

std::optional<Interruption> InterruptWatch::from_outside() const {
  std::lock_guard lock(detail::run_registry().mutex);
  return from_outside_;
}

void InterruptWatch::end_as_interrupted() {
  stop_watching();
  std::optional<Interruption> why = from_outside();
  if (why) detail::end_process_as(*why);
}

void InterruptWatch::stop_watching() {
  outside_.reset();
  detail::RunRegistry& registry = detail::run_registry();
  {
    std::lock_guard lock(registry.mutex);
    stopping_ = true;
  }
  registry.changed.notify_all();
  if (coordinator_.joinable()) coordinator_.join();
}

// The interruption's course, on a thread of its own so that neither a signal
// handler nor a case's thread does any of it: pass the first interruption on,
// give the children the grace period to end, then kill what is left. A
// second interruption ends the grace period at once.
void InterruptWatch::coordinate(std::stop_token) {
  detail::RunRegistry& registry = detail::run_registry();
  std::unique_lock lock(registry.mutex);
  registry.changed.wait(lock, [&] { return stopping_ || !pending_.empty(); });
  if (stopping_) return;
  const Interruption first = pending_.front();
  pending_.pop_front();
  interrupted_ = true;
  detail::interrupt_runs(registry, first);

  registry.changed.wait_until(lock, std::chrono::steady_clock::now() + grace_, [&] {
    return stopping_ || !pending_.empty() || registry.runs.empty();
  });
  if (stopping_) return;
  // No child starts any more, so what is on the list now is all there is to
  // end; with every run over, nothing is.
  detail::kill_runs(registry);
  pending_.clear();
  registry.changed.wait(lock, [&] { return stopping_; });
}

}  // namespace platform
