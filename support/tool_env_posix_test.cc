#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/testing/scoped_env.h"
#include "support/isolated_home.h"
#include "support/project_root.h"
#include "support/reproduction.h"
#include "support/testing/kiv_binary_values.h"
#include "support/tool_command.h"
#include "support/tool_path.h"

namespace support {

namespace testing {

std::vector<KivBinaryValue> kiv_binary_values() {
  return {
      {std::nullopt, default_tool_path()},
      {"", ""},
      {"/other/kiv", "/other/kiv"},
      {"bare-name", "bare-name"},
      {"/caf\xC3\xA9/kiv", "/caf\xC3\xA9/kiv"},
      {not_unicode_kiv_binary(), default_tool_path()},
  };
}

std::string not_unicode_kiv_binary() {
  return "/bad\xFF/kiv";
}

}  // namespace testing

namespace {

using platform::ScopedEnv;
namespace fs = std::filesystem;

std::string value_of(const platform::Command& command, std::string_view name) {
  for (const auto& [key, value] : command.env_overrides) {
    if (key == name) return value;
  }
  ADD_FAILURE() << name << " not set";
  return {};
}

TEST(ToolPath, DefaultIsTheStandInUnderTheProjectRoot) {
  EXPECT_EQ(project_root(), fs::path(SUPPORT_TEST_ROOT));
  EXPECT_EQ(default_tool_path(), fs::path(SUPPORT_TEST_ROOT "/target/debug/kiv"));
}

TEST(ToolPath, TextIsUtf8WithPosixNamesKept) {
  EXPECT_EQ(tool_path_text("/a/b/kiv"), "/a/b/kiv");
  EXPECT_EQ(tool_path_text("/a/\xFF/kiv"), "/a/\xEF\xBF\xBD/kiv");
  // A backslash names a different file than a slash on POSIX, so it stays.
  EXPECT_EQ(tool_path_text("/a\\b/kiv"), "/a\\b/kiv");
}

TEST(ToolCommand, DirectFormRunsTheEffectiveToolWithItsToolEnvironment) {
  const ScopedEnv env("KIV_BINARY", "/elsewhere/kiv");
  const fs::path home = "/tmp/.tmpABCdef";
  const platform::Command command = tool_command(home);
  EXPECT_EQ(command.program, "/elsewhere/kiv");
  EXPECT_TRUE(command.args.empty());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"HOME", "/tmp/.tmpABCdef"},          {"USERPROFILE", "/tmp/.tmpABCdef"},
      {"QEL_HOME", "/tmp/.tmpABCdef/.qel"}, {"KIV", "/elsewhere/kiv"},
      {"LIVE", "/elsewhere/kiv live"},
  };
  EXPECT_EQ(command.env_overrides, expected);
}

TEST(ToolCommand, PipedFormRunsBashWithTheDefaultToolWhateverKivBinarySays) {
  const ScopedEnv env("KIV_BINARY", "/elsewhere/kiv");
  const platform::Command command =
      piped_tool_command("/h", "echo 'msg' | {} deliver nosuchid fromid");
  const std::string tool = default_tool_path().native();
  EXPECT_EQ(command.program, "bash");
  EXPECT_EQ(command.args,
            (std::vector<std::string>{"-c", "echo 'msg' | " + tool + " deliver nosuchid fromid"}));
  EXPECT_EQ(value_of(command, "KIV"), tool);
  EXPECT_EQ(value_of(command, "LIVE"), tool + " live");
  EXPECT_EQ(value_of(command, "QEL_HOME"), "/h/.qel");
}

TEST(IsolatedHome, HoldsOnlyThePrivateSettingsFileAndGoesWhenDropped) {
  const ScopedEnv env("KIV_BINARY", "/elsewhere/kiv");
  fs::path where;
  {
    const IsolatedHome home = isolated_home();
    where = home.path();
    struct stat status {};
    ASSERT_EQ(::stat(where.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(platform::read_file(where / ".claude/settings.json"),
              settings_text(default_tool_path().native()));
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(where)) {
      entries.push_back(fs::relative(entry.path(), where));
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<fs::path>{".claude", ".claude/settings.json"}));
    fs::create_directories(where / ".qel/kivery/x");
  }
  EXPECT_FALSE(fs::exists(where));
}

// What a person pastes: sh runs the recorded program in a home of its own,
// and every outside word (the tool's path, its arguments, the values, the
// settings) reaches the tool as it was, whatever sh would read in it.
TEST(Reproduction, ShRunsEveryOutsideWordAsItWas) {
  const std::string hostile = "it's $HOME `id` $(id)\nnext \\ \"q\" *";
  const platform::TempDir scratch = platform::TempDir::create();
  const std::filesystem::path bin = scratch.path() / hostile;
  std::filesystem::create_directory(bin);
  const std::filesystem::path tool = bin / "k i'v";
  const std::filesystem::path seen = scratch.path() / "seen";
  platform::write_file(tool,
                       "#!/bin/sh\n"
                       "{ printf '%s\\0' \"$@\" \"$X\" \"$Y\"; printf '%s\\0' \"$HOME\" | wc -c; "
                       "cat \"$HOME/.claude/settings.json\"; printf '\\0'; cat; } > \"$SEEN\"\n");
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  const std::string home = (scratch.path() / ("h " + hostile)).native();
  const platform::Command command{
      tool.native(),
      {"--exact", hostile, "-", ""},
      {{"SEEN", seen.native()}, {"HOME", home}, {"X", home + "/." + hostile}, {"Y", hostile}}};
  const std::string settings = "{\"k\":\"" + hostile + "\"}";
  const harness::Reproduction pasted = reproduction(command, home, settings);
  ASSERT_EQ(pasted.label, "paste into sh");

  const platform::CommandResult run = platform::run_process(
      {"sh", {"-c", pasted.line + " && printf '%s' \"$H\""}, {{"HOME", "/nonexistent"}}});
  ASSERT_EQ(run.exit_code, 0) << pasted.line << "\n" << run.stderr_bytes.view();
  const std::string own_home = run.stdout_bytes.str();
  ASSERT_FALSE(own_home.empty());
  EXPECT_NE(own_home, home);
  const std::string written = platform::read_file(seen);
  const std::string nul(1, '\0');
  const std::string expected_words = "--exact" + nul + hostile + nul + "-" + nul + nul + own_home +
                                     "/." + hostile + nul + hostile + nul;
  ASSERT_TRUE(written.starts_with(expected_words)) << written;
  // The tool's HOME is the user's own: only its length is written, since a
  // path from mktemp is plain.
  const std::string rest = written.substr(expected_words.size());
  EXPECT_EQ(std::stoul(rest), own_home.size() + 1) << rest;
  EXPECT_TRUE(rest.ends_with("\n" + settings + nul)) << "closed input, nothing after";
  std::filesystem::remove_all(own_home);
}

}  // namespace
}  // namespace support
