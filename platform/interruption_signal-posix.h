// The signal that stands for each interruption on POSIX. One from within
// (the report lost) is passed on to children as a termination request.
#pragma once

#include <csignal>

#include "platform/interrupt.h"

namespace platform::detail {

inline int interruption_signal(Interruption why) {
  switch (why) {
    case Interruption::kInterrupt: return SIGINT;
    case Interruption::kHangUp: return SIGHUP;
    case Interruption::kTerminate:
    case Interruption::kOutputLost: break;
  }
  return SIGTERM;
}

}  // namespace platform::detail
