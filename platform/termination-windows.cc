#include "platform/termination.h"

namespace platform {

std::string_view signal_name(int) {
  // No signal ends a Windows process: a crash shows in its status instead
  // (ntstatus_name).
  return {};
}

}  // namespace platform
