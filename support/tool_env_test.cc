#include <gtest/gtest.h>

#include "platform/testing/scoped_env.h"
#include "support/isolated_home.h"
#include "support/testing/kiv_binary_values.h"
#include "support/tool_path.h"

namespace support {
namespace {

using platform::ScopedEnv;

TEST(ToolPath, KivBinaryIsUsedAsGivenWhenValidUnicode) {
  for (const auto& row : testing::kiv_binary_values()) {
    const ScopedEnv env("KIV_BINARY", row.value);
    EXPECT_EQ(effective_tool_path(), row.expected) << row.value.value_or("(unset)");
    // The fallback is never silent, and a usable value gets no notice.
    EXPECT_EQ(kiv_binary_notice().has_value(), row.expected == default_tool_path() && row.value)
        << row.value.value_or("(unset)");
  }
}

TEST(ToolPath, TheNoticeNamesKivBinaryAndTheToolRunInstead) {
  const ScopedEnv env("KIV_BINARY", testing::not_unicode_kiv_binary());
  EXPECT_EQ(kiv_binary_notice(),
            "warning: KIV_BINARY is not valid Unicode, so it is ignored; the suite runs the "
            "default tool instead: " +
                tool_path_text(default_tool_path()));
}

TEST(SettingsText, IsTheOneLineJsonWithTheToolTwice) {
  const std::string tool = "/r/target/debug/kiv";
  const std::string text = settings_text(tool);
  EXPECT_EQ(text, R"({"env":{"KIV":"/r/target/debug/kiv","LIVE":"/r/target/debug/kiv live"},)"
                  R"("hooks":{}})");
  EXPECT_EQ(text.size(), 44 + 2 * tool.size());
  EXPECT_EQ(settings_text("").size(), 44u);
}

TEST(SettingsText, EscapesWhatWouldBreakTheJson) {
  EXPECT_EQ(settings_text("/a\"b\\c\nd\x01"),
            R"({"env":{"KIV":"/a\"b\\c\nd\u0001","LIVE":"/a\"b\\c\nd\u0001 live"},"hooks":{}})");
}

TEST(IsolatedHome, TwoHomesAreDistinct) {
  const IsolatedHome a = isolated_home();
  const IsolatedHome b = isolated_home();
  EXPECT_NE(a.path(), b.path());
}

}  // namespace
}  // namespace support
