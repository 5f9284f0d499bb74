/*
 * Checks the Windows side of the tool path. The default kiv.exe is joined with backslashes, and
 * its display text uses forward slashes and replacement characters. The environment keeps the
 * homes native but names the tool with slashes. The isolated home sits under the system temp
 * directory, and its settings hold no backslash. The file also supplies the Windows KIV_BINARY
 * rows, whose expected paths are wide strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/shell_syntax.h"
#include "platform/temp_dir.h"
#include "platform/testing/scoped_env.h"
#include "support/isolated_home.h"
#include "support/project_root.h"
#include "support/testing/kiv_binary_values.h"
#include "support/tool_command.h"
#include "support/tool_path.h"

namespace support {

namespace testing {

// Expected paths are wide literals. The non-ASCII row expects the same characters after UTF-8 to
// UTF-16 conversion, while the lone surrogate falls back to the default.
std::vector<KivBinaryValue> kiv_binary_values() {
  return {
      {std::nullopt, default_tool_path()},
      {"", ""},
      {"C:\\other\\kiv", L"C:\\other\\kiv"},
      {"bare-name", L"bare-name"},
      {"C:\\caf\xC3\xA9\\kiv", L"C:\\caf\u00E9\\kiv"},
      {not_unicode_kiv_binary(), default_tool_path()},
  };
}

// WTF-8 of a lone high surrogate.
std::string not_unicode_kiv_binary() {
  return "C:\\bad\xED\xA0\x80\\kiv";
}

}  // namespace testing

namespace {

using platform::ScopedEnv;
namespace fs = std::filesystem;

// Turns every forward slash into a backslash. Applied to the build's root, this gives the native
// form the tests expect of project_root.
std::string backslashed(std::string text) {
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// The root as the build gives it: a drive letter and backslashes.
const std::string kRoot = backslashed(SUPPORT_TEST_ROOT);

// path_to_utf8 shows the native backslashes, while tool_path_text gives the generic form, which
// matches the build's slash-separated root.
TEST(ToolPathWindows, DefaultIsKivExeJoinedWithBackslashesAndShownWithSlashes) {
  EXPECT_EQ(platform::path_to_utf8(project_root()), kRoot);
  EXPECT_EQ(platform::path_to_utf8(default_tool_path()), kRoot + "\\target\\debug\\kiv.exe");
  EXPECT_EQ(tool_path_text(default_tool_path()), SUPPORT_TEST_ROOT "/target/debug/kiv.exe");
}

// Mixed separators and a UNC prefix both come out with slashes only. The lone surrogate is not
// valid Unicode and becomes U+FFFD.
TEST(ToolPathWindows, TextTurnsBackslashesIntoSlashesAndNonUnicodeIntoReplacements) {
  EXPECT_EQ(tool_path_text(platform::path_from_utf8("C:\\a\\b/kiv.exe")), "C:/a/b/kiv.exe");
  EXPECT_EQ(tool_path_text(platform::path_from_utf8("\\\\server\\share\\kiv")),
            "//server/share/kiv");
  EXPECT_EQ(tool_path_text(platform::path_from_utf8("C:\\\xED\xA0\x80\\kiv")),
            "C:/\xEF\xBF\xBD/kiv");
}

// HOME, USERPROFILE and QEL_HOME keep native backslashes, whereas KIV and LIVE go through
// tool_path_text. The program itself stays exactly as KIV_BINARY gave it.
TEST(ToolCommandWindows, HomesKeepBackslashesWhileTheToolIsGivenWithSlashes) {
  const ScopedEnv env("KIV_BINARY", "C:\\elsewhere\\kiv");
  const fs::path home = platform::path_from_utf8("C:\\Temp\\.tmpABCdef");
  const platform::Command direct = tool_command(home);
  EXPECT_EQ(direct.program, "C:\\elsewhere\\kiv");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"HOME", "C:\\Temp\\.tmpABCdef"},           {"USERPROFILE", "C:\\Temp\\.tmpABCdef"},
      {"QEL_HOME", "C:\\Temp\\.tmpABCdef\\.qel"}, {"KIV", "C:/elsewhere/kiv"},
      {"LIVE", "C:/elsewhere/kiv live"},
  };
  EXPECT_EQ(direct.env_overrides, expected);

  const platform::Command piped =
      piped_tool_command(home, "echo 'msg' | {} deliver nosuchid fromid");
  const std::string tool = SUPPORT_TEST_ROOT "/target/debug/kiv.exe";
  EXPECT_EQ(piped.program, "bash");
  // In the piped script the default tool is quoted with platform::sh_word. In the fixed override
  // order, KIV sits at index 3 and QEL_HOME at index 2.
  EXPECT_EQ(piped.args, (std::vector<std::string>{"-c", "echo 'msg' | " + platform::sh_word(tool) +
                                                            " deliver nosuchid fromid"}));
  EXPECT_EQ(piped.env_overrides[3], (std::pair<std::string, std::string>{"KIV", tool}));
  EXPECT_EQ(piped.env_overrides[2].second, "C:\\Temp\\.tmpABCdef\\.qel");
}

// The settings file is written with the slash form of the default tool, so its JSON needs no
// escaped backslash. A directory made inside the home later must still vanish with it.
TEST(IsolatedHomeWindows, LiesInTheTempPathHoldsOnlyTheSettingsFileAndGoesWhenDropped) {
  fs::path where;
  {
    const IsolatedHome home = isolated_home();
    where = home.path();
    EXPECT_EQ(where.parent_path(), platform::system_temp_directory());
    const std::string settings = platform::read_file(where / ".claude\\settings.json");
    EXPECT_EQ(settings, settings_text(tool_path_text(default_tool_path())));
    EXPECT_EQ(settings.find('\\'), std::string::npos) << settings;
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(where))
      entries.push_back(fs::relative(entry.path(), where));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<fs::path>{".claude", ".claude\\settings.json"}));
    platform::create_directories(where / ".qel\\kivery\\x");
  }
  EXPECT_FALSE(platform::exists(where));
}

}  // namespace
}  // namespace support
