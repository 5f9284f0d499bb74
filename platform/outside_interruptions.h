// What each platform provides to InterruptWatch: hearing the interruptions
// that come from outside, and ending the process as one of them would.
#pragma once

#include <functional>
#include <memory>

#include "platform/interrupt.h"

namespace platform::detail {

// From construction to destruction, each interruption from outside is taken
// from the process's default handling and given to `deliver`, on a thread of
// the platform's own; `deliver` must not block for long. Throws
// platform::Error.
class OutsideInterruptions {
 public:
  explicit OutsideInterruptions(std::function<void(Interruption)> deliver);
  ~OutsideInterruptions();
  OutsideInterruptions(const OutsideInterruptions&) = delete;
  OutsideInterruptions& operator=(const OutsideInterruptions&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Ends the process as `why` would have ended it unwatched. Returns only if
// the process outlives it.
void end_process_as(Interruption why);

}  // namespace platform::detail
