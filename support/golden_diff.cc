/*
 * Forwards unchanged to harness::unified_line_diff, with the golden side labelled by its path.
 */
#include "support/golden_diff.h"

#include "harness/line_diff.h"

namespace support {

std::string golden_diff(std::string_view golden_path, std::string_view golden,
                        std::string_view observed) {
  return harness::unified_line_diff(golden_path, golden, observed);
}

}  // namespace support
