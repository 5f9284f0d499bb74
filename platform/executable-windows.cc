/*
 * Returns the fixed suffix that Windows executable names end in.
 */
#include "platform/executable.h"

#include <string_view>

namespace platform {

std::string_view executable_suffix() {
  return ".exe";
}

}  // namespace platform
