#include "support/project_root.h"

#include "platform/path_text.h"

#ifndef GOLDEN_KIV_PROJECT_ROOT
#error "GOLDEN_KIV_PROJECT_ROOT must name the project root"
#endif

namespace support {

std::filesystem::path project_root() {
  // The root is written into the build as UTF-8.
  return platform::path_from_utf8(GOLDEN_KIV_PROJECT_ROOT);
}

}  // namespace support
