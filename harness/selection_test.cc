/*
 * Checks the case selection helpers declared in selection.h against fixed tables of names. The
 * first test runs one CaseFilter per row over four names through selected_by and compares the
 * names it keeps. The rest use names shaped like the suite's own. They check that matches_any_case
 * agrees with CaseFilter::selects, that closest_case_names ranks and limits its suggestions, and
 * that unmatched_pattern_warning words the message for exact, substring and --skip patterns.
 */
#include "harness/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace harness {
namespace {

// Keeps the names in kNames' order, so each row's expected vector must list them in that order
// too.
std::vector<std::string_view> selected_by(const CaseFilter& filter) {
  // "golden_add" is a substring of "golden_add_many", so substring rows take both while exact rows
  // can take one alone.
  static constexpr std::string_view kNames[] = {"golden_add", "golden_add_many", "golden_remove",
                                                "edge_empty"};
  std::vector<std::string_view> selected;
  for (std::string_view name : kNames) {
    if (filter.selects(name)) selected.push_back(name);
  }
  return selected;
}

TEST(CaseFilter, SelectsByPatternsAndSkips) {
  struct Row {
    const char* description;
    CaseFilter filter;
    std::vector<std::string_view> expected;
  };
  // Each filter is aggregate-initialised as {patterns, skips, exact, required}, and omitted fields
  // keep their defaults. In the row on each pattern's share, the patterns take golden_add_many,
  // golden_remove and edge_empty, and required "golden" then drops edge_empty.
  const Row rows[] = {
      {"no pattern takes all",
       {},
       {"golden_add", "golden_add_many", "golden_remove", "edge_empty"}},
      {"substring anywhere", {{"add"}, {}, false}, {"golden_add", "golden_add_many"}},
      {"any of several", {{"remove", "edge"}, {}, false}, {"golden_remove", "edge_empty"}},
      {"no match", {{"absent"}, {}, false}, {}},
      {"empty pattern takes all",
       {{""}, {}, false},
       {"golden_add", "golden_add_many", "golden_remove", "edge_empty"}},
      {"exact takes whole names only", {{"golden_add", "add"}, {}, true}, {"golden_add"}},
      {"skip drops substrings", {{}, {"add"}, false}, {"golden_remove", "edge_empty"}},
      {"skip wins over pattern", {{"golden"}, {"many", "remove"}, false}, {"golden_add"}},
      {"exact skip drops whole names only", {{"golden"}, {"golden_add", "remove"}, true}, {}},
      {"exact skip beside exact patterns",
       {{"golden_add", "golden_add_many"}, {"golden_add"}, true},
       {"golden_add_many"}},
      {"required narrows the whole selection",
       {{}, {}, false, "add"},
       {"golden_add", "golden_add_many"}},
      {"required narrows each pattern's share, not only one",
       {{"remove", "many", "edge"}, {}, false, "golden"},
       {"golden_add_many", "golden_remove"}},
      {"required beside a skip", {{}, {"many"}, false, "add"}, {"golden_add"}},
      {"required exact takes a whole name", {{}, {}, true, "golden_add"}, {"golden_add"}},
      {"required exact, a part of a name", {{}, {}, true, "add"}, {}},
      {"required outside the patterns takes none", {{"remove"}, {}, false, "add"}, {}},
  };
  // The description goes into the failure message, so a failing row can be told from the others.
  for (const Row& row : rows) {
    EXPECT_EQ(selected_by(row.filter), row.expected) << row.description;
  }
}

}  // namespace
}  // namespace harness

namespace harness {
namespace {

// Names formed as the suite forms its own: test data for the pure functions,
// not the registry, which this layer does not know.
constexpr std::string_view kSuiteNames[] = {
    "golden_cleanup_session_empty",
    "golden_deliver",
    "golden_deliver_no_target",
    "golden_list_empty",
    "golden_session_resume_empty",
    "golden_setup",
    "golden_stop_all",
    "golden_stop_nonexistent",
    "golden_unknown_cmd",
};

// "setup" is a substring of golden_setup but equals no name, so it matches only without exact. The
// empty pattern is a substring of every name.
TEST(UnmatchedPattern, MatchesAsTheFilterDoes) {
  EXPECT_TRUE(matches_any_case("setup", kSuiteNames, false));
  EXPECT_FALSE(matches_any_case("setup", kSuiteNames, true));
  EXPECT_TRUE(matches_any_case("golden_setup", kSuiteNames, true));
  EXPECT_TRUE(matches_any_case("", kSuiteNames, false));
  EXPECT_FALSE(matches_any_case("stup", kSuiteNames, false));
  // For each pattern and mode, matches_any_case must agree with whether a filter holding only that
  // pattern selects at least one name.
  for (std::string_view pattern : {"setup", "stop", "golden_set", "x"}) {
    for (bool exact : {false, true}) {
      const CaseFilter filter{{std::string(pattern)}, {}, exact};
      const bool selects_one = std::any_of(std::begin(kSuiteNames), std::end(kSuiteNames),
                                           [&](std::string_view n) { return filter.selects(n); });
      EXPECT_EQ(matches_any_case(pattern, kSuiteNames, exact), selects_one) << pattern << exact;
    }
  }
}

// Exact rows weigh the pattern against whole names and their endings after '_'. So "stop" names
// both golden_stop_* cases, and "GOLDEN_SETUP" finds golden_setup despite its case. "zzzzzz" and
// "xy" are close to no name, so they get no suggestion.
TEST(UnmatchedPattern, SuggestsTheClosestNames) {
  struct Row {
    std::string_view pattern;
    bool exact;
    std::vector<std::string_view> closest;
  };
  const Row rows[] = {
      {"setup", true, {"golden_setup"}},
      {"stop", true, {"golden_stop_all", "golden_stop_nonexistent"}},
      {"deliver", true, {"golden_deliver", "golden_deliver_no_target"}},
      {"empty",
       true,
       {"golden_cleanup_session_empty", "golden_list_empty", "golden_session_resume_empty"}},
      {"golden_setpu", true, {"golden_setup"}},
      {"stop_al", true, {"golden_stop_all"}},
      {"stup", false, {"golden_setup"}},
      {"delivr", false, {"golden_deliver", "golden_deliver_no_target"}},
      {"unknwn", false, {"golden_unknown_cmd"}},
      {"zzzzzz", false, {}},
      // A filter in the wrong case.
      {"GOLDEN_SETUP", true, {"golden_setup"}},
      {"Setup", false, {"golden_setup"}},
      {"xy", true, {}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(closest_case_names(row.pattern, kSuiteNames, row.exact), row.closest) << row.pattern;
  }
  // With `most` at 1, only the first of the three "empty" suggestions is kept: the one that comes
  // first in kSuiteNames.
  EXPECT_EQ(closest_case_names("empty", kSuiteNames, true, 1),
            std::vector<std::string_view>{"golden_cleanup_session_empty"});
}

// Exact patterns read "is named" and substring patterns "name contains", and --skip adds its
// prefix. Two suggestions are joined by "or", and three take commas before the final "or". With no
// suggestion, the "did you mean" part is left out.
TEST(UnmatchedPattern, WarningNamesThePatternAndTheSuggestions) {
  EXPECT_EQ(unmatched_pattern_warning("setup", kSuiteNames, true, false),
            "no case is named 'setup'; did you mean golden_setup?");
  EXPECT_EQ(unmatched_pattern_warning("stup", kSuiteNames, false, false),
            "no case name contains 'stup'; did you mean golden_setup?");
  EXPECT_EQ(unmatched_pattern_warning("stop", kSuiteNames, true, true),
            "--skip: no case is named 'stop'; did you mean golden_stop_all or "
            "golden_stop_nonexistent?");
  EXPECT_EQ(unmatched_pattern_warning("empty", kSuiteNames, true, false),
            "no case is named 'empty'; did you mean golden_cleanup_session_empty, "
            "golden_list_empty or golden_session_resume_empty?");
  EXPECT_EQ(unmatched_pattern_warning("zzzzzz", kSuiteNames, false, true),
            "--skip: no case name contains 'zzzzzz'");
}

}  // namespace
}  // namespace harness
