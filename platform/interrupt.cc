#include "platform/interrupt.h"

#include <optional>

#include "platform/outside_interruptions.h"
#include "platform/running_children.h"

namespace platform {

InterruptWatch::InterruptWatch(std::chrono::nanoseconds grace) {
  detail::RunningChildren& children = detail::running_children();
  // Before anything can deliver: what comes from here on belongs to this
  // watch.
  children.begin_watch();
  try {
    // Watching first: on POSIX the coordinator must be started with the
    // signals already blocked, as every thread after it is. What is
    // delivered before it runs waits for it.
    outside_ = std::make_unique<detail::OutsideInterruptions>(
        [&children](Interruption why) { children.interrupt(why, true); });
    coordinator_ = std::jthread([&children, grace] { children.coordinate(grace); });
  } catch (...) {
    outside_.reset();
    children.end_watch();
    throw;
  }
}

InterruptWatch::~InterruptWatch() {
  stop_watching();
  detail::running_children().end_watch();
}

void InterruptWatch::interrupt(Interruption why) {
  detail::running_children().interrupt(why, false);
}

bool InterruptWatch::interrupted() const {
  return detail::running_children().interrupted();
}

std::optional<Interruption> InterruptWatch::from_outside() const {
  return detail::running_children().from_outside();
}

void InterruptWatch::end_as_interrupted() {
  stop_watching();
  std::optional<Interruption> why = from_outside();
  if (why) detail::end_process_as(*why);
}

void InterruptWatch::stop_watching() {
  outside_.reset();
  detail::running_children().stop_coordinating();
  if (coordinator_.joinable()) coordinator_.join();
}

bool await_interruption(std::chrono::steady_clock::time_point until) {
  return detail::running_children().await_interruption(until);
}

}  // namespace platform
