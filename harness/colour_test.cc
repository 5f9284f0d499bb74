#include "harness/colour.h"
#include <optional>

#include <gtest/gtest.h>

namespace harness {
namespace {

TEST(ColourWanted, OnlyOnATerminalAndWithoutANonEmptyNoColor) {
  struct Row {
    bool terminal;
    std::optional<std::string> no_color;
    bool colour;
  };
  const Row rows[] = {
      {true, std::nullopt, true},
      // An empty NO_COLOR is, by its convention, the same as none.
      {true, "", true},
      {true, "1", false},
      {true, "0", false},
      {false, std::nullopt, false},
      {false, "", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(colour_wanted(row.terminal, row.no_color), row.colour)
        << row.terminal << " " << row.no_color.value_or("(unset)");
  }
}

}  // namespace
}  // namespace harness
