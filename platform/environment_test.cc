/*
 * Tests the portable environment helpers with two name comparers passed in explicitly, an exact
 * one and an ASCII case-folding one, so both naming rules are checked on any platform.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

namespace platform {
namespace {

bool exact(std::string_view a, std::string_view b) {
  return a == b;
}

// Folds each byte through toupper as unsigned char; names of different lengths never match.
bool ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

TEST(Environment, EntryNamesEndAtTheFirstEqualsSignAfterTheFirstCharacter) {
  EXPECT_EQ(env_entry_name("PATH=/bin"), "PATH");
  EXPECT_EQ(env_entry_name("V=a=b"), "V");
  // The leading '=' belongs to the name, so the drive entry is named "=C:".
  EXPECT_EQ(env_entry_name("=C:=C:\\dir"), "=C:");
  EXPECT_EQ(env_entry_name("EMPTY="), "EMPTY");
  // With no '=' the whole entry is the name.
  EXPECT_EQ(env_entry_name("NOVALUE"), "NOVALUE");
}

TEST(Environment, OverridesReplaceEveryInheritedSpellingAndComeLast) {
  const EnvOverrides overrides = {{"HOME", "/h"}, {"KIV", "k"}};
  const std::vector<std::string> inherited = {"home=/old", "=C:=C:\\x", "HOME=/older", "PATH=/bin",
                                              "KIVX=keep"};
  // Case-insensitive: both home=/old and HOME=/older go, while KIVX stays because names must match
  // whole; the overrides come last.
  EXPECT_EQ(merge_environment(inherited, overrides, ignoring_case),
            (std::vector<std::string>{"=C:=C:\\x", "PATH=/bin", "KIVX=keep", "HOME=/h", "KIV=k"}));
  // Exact: only HOME=/older matches, so home=/old keeps its place.
  EXPECT_EQ(merge_environment(inherited, overrides, exact),
            (std::vector<std::string>{"home=/old", "=C:=C:\\x", "PATH=/bin", "KIVX=keep", "HOME=/h",
                                      "KIV=k"}));
}

TEST(Environment, FindsAVariableByItsName) {
  const std::vector<std::string> entries = {"=C:=C:\\x", "Path=C:\\bin", "PATHEXT=.EXE",
                                            "PATH=/bin"};
  // The first match wins: Path=C:\bin comes before PATH=/bin.
  EXPECT_EQ(find_env_entry(entries, "PATH", ignoring_case), "C:\\bin");
  EXPECT_EQ(find_env_entry(entries, "PATH", exact), "/bin");
  EXPECT_EQ(find_env_entry(entries, "=C:", exact), "C:\\x");
  // An entry with no '=' gives no value even when its name matches.
  EXPECT_EQ(find_env_entry({"PATH"}, "PATH", exact), std::nullopt);
  EXPECT_EQ(find_env_entry(entries, "HOME", exact), std::nullopt);
}

}  // namespace
}  // namespace platform
