/*
 * Checks the tool path rules shared by both platforms: which path KIV_BINARY selects and when a
 * warning is due, and the exact JSON of the settings file. It also checks how abnormal_end and
 * ended_text read a run's end in the direct and piped forms, and that two isolated homes differ.
 * The KIV_BINARY rows come from the platform's own test file through testing::kiv_binary_values,
 * so this one loop checks either platform's expectations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/termination.h"
#include "platform/testing/scoped_env.h"
#include "support/isolated_home.h"
#include "support/testing/kiv_binary_values.h"
#include "support/tool_command.h"
#include "support/tool_path.h"

namespace support {
namespace {

using platform::ScopedEnv;

// A rejected value is a set value whose expected path is default_tool_path. The unset row also
// expects the default, but since it has no value it gets no notice.
TEST(ToolPath, KivBinaryIsUsedAsGivenWhenValidUnicode) {
  for (const auto& row : testing::kiv_binary_values()) {
    const ScopedEnv env("KIV_BINARY", row.value);
    EXPECT_EQ(effective_tool_path(), row.expected) << row.value.value_or("(unset)");
    // The fallback is never silent, and a usable value gets no notice.
    EXPECT_EQ(kiv_binary_notice().has_value(), row.expected == default_tool_path() && row.value)
        << row.value.value_or("(unset)");
  }
}

// The notice ends with the default tool's display text, so on Windows it shows forward slashes.
TEST(ToolPath, TheNoticeNamesKivBinaryAndTheToolRunInstead) {
  const ScopedEnv env("KIV_BINARY", testing::not_unicode_kiv_binary());
  EXPECT_EQ(kiv_binary_notice(),
            "warning: KIV_BINARY is not valid Unicode, so it is ignored; the suite runs the "
            "default tool instead: " +
                tool_path_text(default_tool_path()));
}

// The fixed JSON around the two copies of the tool, " live" included, is 44 bytes. An empty tool
// gives 44, and this 19-byte tool gives 44 + 38 = 82.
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

// Of what bash reports, only the piped form's run is bash's; a direct tool
// may exit with any code it likes.
TEST(AbnormalEnd, TellsACrashFromAnExitOfTheToolsOwnInEitherForm) {
  const platform::Command direct{"/r/kiv", {"stop", "--all"}, {}};
  const platform::Command piped = piped_tool_command("/h", "echo 'msg' | {} deliver x y");
  // Windows status values lie above INT32_MAX, so their bits are cast into the signed exit_code
  // that a Termination holds.
  const auto status = [](std::uint32_t bits) { return static_cast<std::int32_t>(bits); };
  struct Row {
    platform::Termination end;
    const char* direct;
    const char* piped;
  };
  // Each row gives what abnormal_end must return for the direct and the piped command. Codes 126,
  // 127 and 139 count only in the piped form, read as bash's own statuses (139 = 128 + 11).
  const Row rows[] = {
      {{.exit_code = 0}, "", ""},
      {{.exit_code = 3}, "", ""},
      {{.exit_code = 125}, "", ""},
      {{.exit_code = 126}, "", "exited with code 126: bash could not run the command"},
      {{.exit_code = 127}, "", "exited with code 127: bash could not find the command"},
      {{.exit_code = 139},
       "",
       "exited with code 139: the command was killed by signal 11 (SIGSEGV)"},
      {{.exit_code = 255}, "", ""},
      {{.exit_code = -1}, "", ""},
      {{.exit_code = status(0xE0000001u)}, "", ""},
      // "=": the platform's words, which name no signal on Windows.
      {{.exit_code = -1, .signal = 9}, "=", "="},
      {{.exit_code = status(0xC0000005u)},
       "exited with status 0xC0000005 (STATUS_ACCESS_VIOLATION)",
       "exited with status 0xC0000005 (STATUS_ACCESS_VIOLATION)"},
      {{.exit_code = status(0xC0000135u)},
       "exited with status 0xC0000135 (STATUS_DLL_NOT_FOUND)",
       "exited with status 0xC0000135 (STATUS_DLL_NOT_FOUND)"},
  };
  for (const Row& row : rows) {
    // For rows marked "=", the expected text is whatever termination_text prints for that end, so
    // the test does not fix the platform's wording.
    const std::string shown = platform::termination_text(row.end);
    const auto expected = [&shown](std::string_view text) {
      return text == "=" ? shown : std::string(text);
    };
    EXPECT_EQ(abnormal_end(direct, row.end), expected(row.direct)) << shown;
    EXPECT_EQ(abnormal_end(piped, row.end), expected(row.piped)) << shown;
    // Only bash's own statuses read otherwise in the record.
    EXPECT_EQ(ended_text(direct, row.end), shown);
  }
  // An ordinary exit in the piped form reads just as the platform words it.
  EXPECT_EQ(ended_text(piped, {.exit_code = 3}), "exited with code 3");
}

// Each call makes its own directory, so two homes alive at once never share a path.
TEST(IsolatedHome, TwoHomesAreDistinct) {
  const IsolatedHome a = isolated_home();
  const IsolatedHome b = isolated_home();
  EXPECT_NE(a.path(), b.path());
}

}  // namespace
}  // namespace support
