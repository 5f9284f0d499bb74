#include "harness/selection.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace harness {

namespace {

// The one rule by which a FILTER or a --skip matches a name.
bool pattern_matches(std::string_view pattern, std::string_view name, bool exact) {
  return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
}

bool matches_any(const std::vector<std::string>& patterns, std::string_view name, bool exact) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    return pattern_matches(pattern, name, exact);
  });
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Whether the pattern stands in the name as whole '_'-separated words.
bool names_as_words(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return false;
  for (std::size_t at = name.find(pattern); at != std::string_view::npos;
       at = name.find(pattern, at + 1)) {
    const std::size_t end = at + pattern.size();
    if ((at == 0 || name[at - 1] == '_') && (end == name.size() || name[end] == '_')) return true;
  }
  return false;
}

// Levenshtein distance, a substitution costing `substitution`; with
// `within`, the least distance to any substring of `text` (a free start and
// end in it).
std::size_t edit_distance(std::string_view pattern, std::string_view text, bool within,
                          std::size_t substitution) {
  std::vector<std::size_t> row(text.size() + 1);
  for (std::size_t j = 0; j <= text.size(); ++j)
    row[j] = within ? 0 : j;
  for (std::size_t i = 1; i <= pattern.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= text.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1,
                         diagonal + (pattern[i - 1] == text[j - 1] ? 0 : substitution)});
      diagonal = above;
    }
  }
  return within ? *std::min_element(row.begin(), row.end()) : row.back();
}

// The edits from the pattern to the name, then, to break ties, the same
// with a substitution counted as a deletion and an insertion: a letter left
// out or doubled is the commoner typo ("stup" is nearer "setup" than "stop").
std::pair<std::size_t, std::size_t> distance_to(std::string_view pattern, std::string_view name,
                                                bool exact) {
  auto both = [&](std::string_view text, bool within) {
    return std::pair{edit_distance(pattern, text, within, 1),
                     edit_distance(pattern, text, within, 2)};
  };
  if (!exact) return both(name, true);
  auto best = both(name, false);
  for (std::size_t at = name.find('_'); at != std::string_view::npos; at = name.find('_', at + 1)) {
    best = std::min(best, both(name.substr(at + 1), false));
  }
  return best;
}

}  // namespace

bool matches_any_case(std::string_view pattern, std::span<const std::string_view> names,
                      bool exact) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view name) { return pattern_matches(pattern, name, exact); });
}

std::vector<std::string_view> closest_case_names(std::string_view typed,
                                                 std::span<const std::string_view> names,
                                                 bool exact, std::size_t most) {
  // A name typed in the wrong case is as near as one typed right: matching
  // heeds case, as libtest's does, but the suggestion need not.
  const std::string pattern = ascii_lower(typed);
  std::vector<std::string_view> closest;
  for (std::string_view name : names) {
    if (names_as_words(pattern, ascii_lower(name))) closest.push_back(name);
  }
  if (closest.empty()) {
    const std::size_t allowed = std::max<std::size_t>(1, pattern.size() / 3);
    std::pair best{std::numeric_limits<std::size_t>::max(), std::size_t{0}};
    for (std::string_view name : names) {
      const auto distance = distance_to(pattern, ascii_lower(name), exact);
      if (distance.first > allowed || distance > best) continue;
      if (distance < best) closest.clear();
      best = distance;
      closest.push_back(name);
    }
  }
  if (closest.size() > most) closest.resize(most);
  return closest;
}

std::string unmatched_pattern_warning(std::string_view pattern,
                                      std::span<const std::string_view> names, bool exact,
                                      bool skip) {
  std::string text = skip ? "--skip: " : "";
  text += exact ? "no case is named '" : "no case name contains '";
  text += pattern;
  text += "'";
  const auto closest = closest_case_names(pattern, names, exact);
  for (std::size_t i = 0; i < closest.size(); ++i) {
    text += i == 0 ? "; did you mean " : i + 1 == closest.size() ? " or " : ", ";
    text += closest[i];
  }
  if (!closest.empty()) text += "?";
  return text;
}

bool CaseFilter::selects(std::string_view name) const {
  if (!patterns.empty() && !matches_any(patterns, name, exact)) return false;
  if (required && !pattern_matches(*required, name, exact)) return false;
  return !matches_any(skips, name, exact);
}

}  // namespace harness
