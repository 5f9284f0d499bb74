// Which cases a run takes, from the filters and skip patterns of the command
// line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace harness {

struct CaseFilter {
  // A case is taken when its name contains any of these, or when there are
  // none.
  std::vector<std::string> patterns;
  // A case is dropped when its name contains any of these, whatever the
  // patterns say.
  std::vector<std::string> skips;
  // Patterns and skips must then equal the whole name instead.
  bool exact = false;

  bool selects(std::string_view name) const;
};

}  // namespace harness
