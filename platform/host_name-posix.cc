#include "platform/host_name.h"

#include <unistd.h>

namespace platform {

std::string host_name() {
  // POSIX allows a truncated name without a terminator; the last byte stays
  // a terminator whatever happens.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace platform
