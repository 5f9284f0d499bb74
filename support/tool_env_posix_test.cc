/*
 * Checks the POSIX side of how the suite picks, writes and hands on the tool's path. It covers the
 * default under the project root, the UTF-8 text of a path, and the environment that the direct
 * and piped commands carry. It also covers the private home that isolated_home makes and removes,
 * and a pasted reproduction block run by sh. It supplies this platform's rows of KIV_BINARY values
 * and expected paths, which the shared loop in tool_env_test.cc reads through support::testing.
 * Each test that sets KIV_BINARY does so through ScopedEnv, so the value lasts only for that test.
 */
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
#include "support/golden.h"
#include "support/isolated_home.h"
#include "support/project_root.h"
#include "support/reproduction.h"
#include "support/testing/kiv_binary_values.h"
#include "support/tool_command.h"
#include "support/tool_path.h"

namespace support {

namespace testing {

// Each row pairs a KIV_BINARY value (nullopt meaning unset) with the path effective_tool_path must
// return. Unset and the non-UTF-8 value both fall back to default_tool_path. The empty string, an
// absolute path, a bare name and a path with valid non-ASCII bytes are all taken as given.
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

// A lone 0xFF byte is never valid UTF-8, so this value fails platform::utf8::is_valid and brings
// both the fallback and the notice.
std::string not_unicode_kiv_binary() {
  return "/bad\xFF/kiv";
}

}  // namespace testing

namespace {

using platform::ScopedEnv;
namespace fs = std::filesystem;

// The first override with this name wins. A missing name records a test failure and returns an
// empty string, so the comparison that follows fails instead of reading past the list.
std::string value_of(const platform::Command& command, std::string_view name) {
  for (const auto& [key, value] : command.env_overrides) {
    if (key == name) return value;
  }
  ADD_FAILURE() << name << " not set";
  return {};
}

// SUPPORT_TEST_ROOT comes from the build. The expected path shows that the platform's executable
// suffix adds nothing on POSIX.
TEST(ToolPath, DefaultIsTheStandInUnderTheProjectRoot) {
  EXPECT_EQ(project_root(), fs::path(SUPPORT_TEST_ROOT));
  EXPECT_EQ(default_tool_path(), fs::path(SUPPORT_TEST_ROOT "/target/debug/kiv"));
}

TEST(ToolPath, TextIsUtf8WithPosixNamesKept) {
  EXPECT_EQ(tool_path_text("/a/b/kiv"), "/a/b/kiv");
  // The invalid byte becomes U+FFFD, three bytes in UTF-8, so the text differs from the native
  // name only at that spot.
  EXPECT_EQ(tool_path_text("/a/\xFF/kiv"), "/a/\xEF\xBF\xBD/kiv");
  // A backslash names a different file than a slash on POSIX, so it stays.
  EXPECT_EQ(tool_path_text("/a\\b/kiv"), "/a\\b/kiv");
}

// The direct form starts with no arguments and with overrides in the fixed order HOME,
// USERPROFILE, QEL_HOME, KIV, LIVE. KIV and LIVE follow KIV_BINARY, and LIVE is the tool path plus
// " live".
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

// Unlike tool_command, this form ignores KIV_BINARY. Both the script's {} and KIV name
// default_tool_path, and on POSIX the native path text is spliced in as it is.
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

// The home must be mode 0700 and hold exactly .claude/settings.json, written with the default tool
// even though KIV_BINARY points elsewhere.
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
    // This directory is made after setup, so the check below shows that dropping the home removes
    // the whole tree and not only the files it wrote.
    fs::create_directories(where / ".qel/kivery/x");
  }
  // Leaving the scope dropped the IsolatedHome, and the directory must be gone with it.
  EXPECT_FALSE(fs::exists(where));
}

// What a person pastes: the block runs the case's tool in a home of its
// own, and the tool's path (KIV_BINARY) reaches sh, the tool and its
// variables as it was, whatever sh would read in it.
TEST(Reproduction, ABlockRunsTheToolAtAPathShWouldReadAsMore) {
  // The directory name mixes quotes, variable and command substitutions, a newline, backslashes
  // and a glob. Any spot where the block leaves the path unquoted would change what sh runs.
  const std::string hostile = "it's $HOME `id` $(id)\nnext \\ \"q\" * \\x41";
  const platform::TempDir scratch = platform::TempDir::create();
  const std::filesystem::path bin = scratch.path() / hostile;
  std::filesystem::create_directory(bin);
  const std::filesystem::path tool = bin / "k i'v";
  const std::filesystem::path seen = scratch.path() / "seen";
  // The script written as the tool records, in order: its arguments, KIV and LIVE, each followed
  // by a NUL; then the byte count of HOME; the settings file found there; a NUL; and all of its
  // standard input.
  platform::write_file(tool,
                       "#!/bin/sh\n"
                       "{ printf '%s\\0' \"$@\" \"$KIV\" \"$LIVE\"; printf '%s' \"$HOME\" | wc -c; "
                       "cat \"$HOME/.claude/settings.json\"; printf '\\0'; cat; } > \"" +
                           seen.native() + "\"\n");
  // owner_all gives the owner execute permission, which sh needs to run the script by its path.
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  const platform::ScopedEnv kiv_binary("KIV_BINARY", tool.native());
  // The golden directory is reset and given only the setup case's exit code file before the block
  // for the setup runs is built.
  std::filesystem::remove_all(golden_dir());
  std::filesystem::create_directories(golden_dir());
  platform::write_file(golden_dir() / exit_code_file_name(contract::setup::kKey), "0\n");
  const std::string block = reproduction_block(contract::setup::kRuns);
  // Everything after the block's first line is what gets pasted.
  const std::string lines = block.substr(block.find('\n') + 1);

  const platform::TempDir paste = platform::TempDir::create();
  platform::write_file(paste.path() / "block", lines);
  // sh -s reads the pasted lines as its script from the file. The file's path arrives as $1, so it
  // needs no quoting inside the -c text.
  const platform::CommandResult run = platform::run_process(
      {"sh", {"-c", "sh -s < \"$1\"", "sh", (paste.path() / "block").native()}, {}});
  ASSERT_EQ(run.exit_code, 0) << lines << "\n" << run.stderr_bytes.view();
  const std::string out = run.stdout_bytes.str();
  const auto home_at = out.find("home: ");
  ASSERT_NE(home_at, std::string::npos) << out;
  // The block prints "home: <path> (left in place)". The text between those two markers is the
  // home it made.
  const std::string own_home = out.substr(home_at + 6, out.find(" (left in place)") - home_at - 6);
  const std::string written = platform::read_file(seen);
  const std::string nul(1, '\0');
  // The tool must have seen setup and testid as its arguments, and KIV and LIVE must name the
  // hostile path byte for byte.
  std::string expected =
      "setup" + nul + "testid" + nul + tool.native() + nul + tool.native() + " live" + nul;
  ASSERT_TRUE(written.starts_with(expected)) << written;
  const std::string rest = written.substr(expected.size());
  // stoul reads the leading count from wc -c. That count must equal the length of the home the
  // block printed, which shows HOME reached the tool whole.
  EXPECT_EQ(std::stoul(rest), own_home.size()) << rest;
  // The settings text, then the NUL, then nothing: the tool's standard input was empty.
  EXPECT_TRUE(rest.ends_with("\n" + home_settings_text() + nul)) << "closed input, nothing after";
  // The block leaves its home in place, so the test removes it along with the golden directory.
  std::filesystem::remove_all(own_home);
  std::filesystem::remove_all(golden_dir());
}

}  // namespace
}  // namespace support
