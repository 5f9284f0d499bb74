#include "support/project_root.h"

#ifndef GOLDEN_KIV_PROJECT_ROOT
#error "GOLDEN_KIV_PROJECT_ROOT must name the project root"
#endif

namespace support {

std::filesystem::path project_root() {
  return GOLDEN_KIV_PROJECT_ROOT;
}

}  // namespace support
