#include "platform/executable.h"

namespace platform {

std::string_view executable_suffix() {
  return ".exe";
}

}  // namespace platform
