#include "platform/shell_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
namespace {

TEST(ShWord, QuotesOnlyWhatBashWouldReadSpecially) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"/work/main/target/debug/kiv", "/work/main/target/debug/kiv"},
      {"/a-b_c.d+e:f@g%h=i,j/K9", "/a-b_c.d+e:f@g%h=i,j/K9"},
      {"/with space/kiv", "'/with space/kiv'"},
      {"/it's/kiv", "'/it'\\''s/kiv'"},
      {"/$(rm -rf x)/`y`;z|w&v", "'/$(rm -rf x)/`y`;z|w&v'"},
      {"/glob*/?", "'/glob*/?'"},
      {"", "''"},
  };
  for (const auto& [text, word] : rows)
    EXPECT_EQ(sh_word(text), word);
}

// Only the program word is quoted for its '=', and only the values go
// through the caller's writer; the shell's reading of the whole line is
// tested where a shell runs it (shell_line_posix_test.cc).
TEST(ShLine, WritesTheValuesAsTheCallerSaysAndEachWordAsShWordDoes) {
  const auto tagged = [](std::string_view value) { return "<" + std::string(value) + ">"; };
  EXPECT_EQ(sh_line({{"A", "x y"}, {"B", ""}},
                    std::vector<std::string>{"GOLDEN=kiv", "NAME=v", "it's"}, tagged),
            "A=<x y> B=<> 'GOLDEN=kiv' NAME=v 'it'\\''s'");
  EXPECT_EQ(sh_line({{"A", "x y"}}, std::vector<std::string>{"/bin/p"}), "A='x y' /bin/p");
}

}  // namespace
}  // namespace platform
