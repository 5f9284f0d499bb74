// Which cases a run takes, from the filters and skip patterns of the command
// line.
#pragma once

#include <optional>
#include <span>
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
  // Patterns, skips and the required pattern must then equal the whole name
  // instead.
  bool exact = false;
  // When set (Bazel's --test_filter), a case is taken only when its name
  // also matches this: the patterns are a union, so it cannot be one of them.
  std::optional<std::string> required = {};

  bool selects(std::string_view name) const;
};

// Whether `pattern`, as a FILTER or a --skip, matches any of the names: one
// equal to it with `exact`, else one containing it.
bool matches_any_case(std::string_view pattern, std::span<const std::string_view> names,
                      bool exact);

// The names a pattern that matches none was most likely meant to match,
// best first, at most `most`: those the pattern names as whole words
// ("setup" in golden_setup, "stop" in golden_stop_all), then the nearest by
// edit distance, within a third of the pattern's length (at least one
// edit), a deletion or insertion winning a tie over a substitution. With
// `exact` the pattern is weighed against each name and each of
// its endings after a '_' ("setup" against "setup"); else against any part
// of the name, as a substring filter would match it ("stup" is one edit from
// "setup"). Case is not weighed ("GOLDEN_SETUP" suggests golden_setup).
// Empty when none is that close. Ties keep the names' order.
std::vector<std::string_view> closest_case_names(std::string_view pattern,
                                                 std::span<const std::string_view> names,
                                                 bool exact, std::size_t most = 3);

// The warning for a pattern that matches no case, for standard error, with
// neither "warning: " nor a line feed:
//   no case is named 'setup'; did you mean golden_setup?
//   no case name contains 'stup'; did you mean golden_setup?
//   --skip: no case name contains 'x'
// The pattern is the user's text as given; the caller escapes it as it
// escapes whatever it writes to a terminal.
std::string unmatched_pattern_warning(std::string_view pattern,
                                      std::span<const std::string_view> names, bool exact,
                                      bool skip);

}  // namespace harness
