#include "harness/selection.h"

#include <algorithm>
#include <string_view>

namespace harness {

namespace {

bool matches_any(const std::vector<std::string>& patterns, std::string_view name, bool exact) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
  });
}

}  // namespace

bool CaseFilter::selects(std::string_view name) const {
  if (!patterns.empty() && !matches_any(patterns, name, exact)) return false;
  return !matches_any(skips, name, exact);
}

}  // namespace harness
