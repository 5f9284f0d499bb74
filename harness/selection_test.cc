#include "harness/selection.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace harness {
namespace {

std::vector<std::string_view> selected_by(const CaseFilter& filter) {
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
  };
  for (const Row& row : rows) {
    EXPECT_EQ(selected_by(row.filter), row.expected) << row.description;
  }
}

}  // namespace
}  // namespace harness
