/*
 * Checks how environment names and values behave on Windows. Names match regardless of letter
 * case, and merging replaces an entry under any spelling of its name. Reads return the raw UTF-16
 * text as WTF-8, and the full entry list carries non-ASCII values as UTF-8.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/testing/scoped_env.h"
#include "platform/utf8.h"

namespace platform {
namespace {

TEST(WindowsEnvironment, NamesAreTheSameIgnoringCaseAsWindowsComparesThem) {
  EXPECT_TRUE(same_env_name("PATH", "Path"));
  EXPECT_TRUE(same_env_name("home", "HOME"));
  // Entries whose names start with "=" also compare case-insensitively, and a prefix or a
  // different punctuation mark never matches.
  EXPECT_TRUE(same_env_name("=C:", "=c:"));
  EXPECT_TRUE(same_env_name("caf\xC3\xA9", "CAF\xC3\x89"));
  EXPECT_FALSE(same_env_name("PATH", "PATHEXT"));
  EXPECT_FALSE(same_env_name("A_B", "A-B"));
  // The old "Path" entry is dropped and the override is appended under its new spelling, so the
  // untouched entries keep their order ahead of it.
  EXPECT_EQ(merge_environment({"Path=C:\\old", "home=x", "TMP=C:\\t"}, {{"PATH", "C:\\new"}}),
            (std::vector<std::string>{"home=x", "TMP=C:\\t", "PATH=C:\\new"}));
}

TEST(WindowsEnvironment, ValuesAreReadAsWtf8SoUnpairedSurrogatesShowAsInvalid) {
  const ScopedEnv empty("GOLDEN_KIV_EMPTY", "");
  EXPECT_EQ(get_env("GOLDEN_KIV_EMPTY"), "");
  // A variable that was never set gives no value, which is distinct from the empty value above.
  EXPECT_EQ(get_env("GOLDEN_KIV_NEVER_SET"), std::nullopt);
  const std::string long_value(5000, 'v');
  const ScopedEnv long_one("GOLDEN_KIV_LONG", long_value);
  EXPECT_EQ(get_env("GOLDEN_KIV_LONG"), long_value);

  const wchar_t lone[] = {L'C', L':', L'\\', 0xD800, L'\\', L'k', 0};
  ASSERT_TRUE(::SetEnvironmentVariableW(L"GOLDEN_KIV_LONE", lone));
  // The name is looked up in lower case, so the lookup itself must ignore case.
  const auto value = get_env("golden_kiv_lone");
  ::SetEnvironmentVariableW(L"GOLDEN_KIV_LONE", nullptr);
  // The variable is removed before these asserts, so an early return from a failed ASSERT still
  // leaves it unset.
  ASSERT_TRUE(value.has_value());
  // The unpaired surrogate comes back as its three-byte encoding rather than being replaced, and
  // utf8::is_valid rejects it.
  EXPECT_EQ(*value, "C:\\\xED\xA0\x80\\k");
  EXPECT_FALSE(utf8::is_valid(*value));

  const ScopedEnv unicode("GOLDEN_KIV_UNICODE", "\xE2\x82\xAC\xF0\x9F\x98\x80");
  const auto entries = environment_entries();
  EXPECT_NE(
      std::find(entries.begin(), entries.end(), "GOLDEN_KIV_UNICODE=\xE2\x82\xAC\xF0\x9F\x98\x80"),
      entries.end());
}

}  // namespace
}  // namespace platform
