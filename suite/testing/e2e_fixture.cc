#include "suite/testing/e2e_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string_view>

#include "harness/rerun_line.h"
#include "harness/shard.h"
#include "platform/executable.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/process.h"

namespace suite::e2e {
namespace {

fs::path from_build(const char* utf8) {
  return platform::path_from_utf8(utf8);
}

}  // namespace

std::string program_file_name(const std::string& stem) {
  return stem + std::string(platform::executable_suffix());
}

std::vector<std::string> ToolCall::values(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& entry : env) {
    const std::string_view entry_name = platform::env_entry_name(entry);
    if (entry_name.size() < entry.size() && platform::same_env_name(entry_name, name))
      found.emplace_back(entry.substr(entry_name.size() + 1));
  }
  return found;
}

void expect_made_again(const std::vector<ToolCall>& by_suite, const std::vector<ToolCall>& by_hand,
                       const std::string& out) {
  ASSERT_FALSE(by_suite.empty());
  ASSERT_EQ(by_hand.size(), by_suite.size()) << out;
  const std::string suite_home = by_suite.front().values("HOME").at(0);
  const std::string own_home = by_hand.front().values("HOME").at(0);
  EXPECT_NE(own_home, suite_home);
  EXPECT_THAT(out, ::testing::HasSubstr("home: " + own_home + " (left in place)\n"));
  for (std::size_t i = 0; i < by_hand.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i + 1));
    const ToolCall& was = by_suite[i];
    const ToolCall& is = by_hand[i];
    EXPECT_EQ(is.command, was.command);
    EXPECT_EQ(is.settings, was.settings);
    EXPECT_EQ(is.input, was.input);
    for (const char* variable : {"HOME", "USERPROFILE", "QEL_HOME", "KIV", "LIVE"}) {
      std::vector<std::string> expected;
      for (std::string value : was.values(variable)) {
        if (value.starts_with(suite_home)) value.replace(0, suite_home.size(), own_home);
        expected.push_back(value);
      }
      EXPECT_EQ(is.values(variable), expected) << variable;
    }
  }
}

SuiteTest::SuiteTest() : SuiteTest(from_build(FIXTURE_ROOT), from_build(FIXTURE_SUITE)) {}

SuiteTest::SuiteTest(fs::path root, fs::path suite)
    : root_(std::move(root)), suite_(std::move(suite)) {}

fs::path SuiteTest::fixture_tool() {
  return from_build(FIXTURE_TOOL);
}

fs::path SuiteTest::standin_tool() {
  return from_build(STANDIN_TOOL);
}

fs::path SuiteTest::default_tool() const {
  return root() / "target" / "debug" / program_file_name("kiv");
}

namespace {

// Copies every file of `from` into `to`, replacing one of the same name.
// File by file: MinGW's std::filesystem::copy refuses an existing target
// directory, and copy_file an existing target.
void copy_files(const fs::path& from, const fs::path& to) {
  for (const auto& file : fs::directory_iterator(from)) {
    const fs::path copy = to / file.path().filename();
    fs::remove(copy);
    fs::copy_file(file.path(), copy);
  }
}

}  // namespace

void SuiteTest::SetUp() {
  scratch_.emplace(platform::TempDir::create());
  tmpdir_.emplace(platform::TempDir::create());
  platform::create_directories(log_dir());
  fs::remove_all(root());
  platform::create_directories(golden_dir());
  install_tool(default_tool());
  // The project's golden files follow the stand-in, and change with it on
  // purpose; these tests check the suite against the fixture tool, which
  // keeps the contract as it was. So the files are blessed to what the
  // fixture tool does, once the project's have given every name: an
  // intended change, blessed into the project's files, leaves these tests
  // as they were. The blessing is a whole run of the suite, made once for
  // the test program by the first test (GoogleTest runs them on one
  // thread) and copied by every later one: under wine every process start
  // costs, and each is one more chance of wine's own failures to start one.
  static std::optional<platform::TempDir> blessed_files;
  if (blessed_files) {
    copy_files(blessed_files->path(), golden_dir());
    return;
  }
  use_project_golden_files();
  // Its homes are made in a temporary directory of their own, in the
  // scratch directory that goes when the test ends, so that one a slow exit
  // kept from going (under wine) is never taken for the test's.
  const fs::path bless_temp = scratch() / "bless-temp";
  platform::create_directories(bless_temp);
  const SuiteRun blessed = run_suite({"--bless"}, temp_dir_environment(bless_temp));
  ASSERT_EQ(blessed.status, 0) << "the fixture tool does not pass the suite:\n" << blessed.out;
  clear_tool_calls();
  blessed_files.emplace(platform::TempDir::create());
  copy_files(golden_dir(), blessed_files->path());
}

void SuiteTest::use_project_golden_files() const {
  copy_files(from_build(SOURCE_ROOT) / "tests/golden/kiv", golden_dir());
}

void SuiteTest::TearDown() {
  fs::remove_all(root());
  tmpdir_.reset();
  scratch_.reset();
}

std::string SuiteTest::suite_path() const {
  return path_for_suite();
}

platform::EnvOverrides SuiteTest::run_environment() const {
  platform::EnvOverrides env = temp_dir_environment(temp_dir());
  env.emplace_back("PATH", suite_path());
  env.emplace_back("FIXTURE_LOG", platform::path_to_utf8(log_dir()));
  // A sharded run of these tests (ctest, Bazel) hands them its shard; the
  // suite would take it too and split a one-case selection to nothing. Set
  // empty, they count as unset.
  for (const std::string_view name : harness::kEngineVariables)
    env.emplace_back(name, "");
  return env;
}

SuiteRun SuiteTest::run_suite(std::vector<std::string> args, platform::EnvOverrides env) const {
  platform::EnvOverrides overrides = run_environment();
  std::erase_if(overrides, [&](const auto& own) {
    return std::any_of(env.begin(), env.end(), [&](const auto& given) {
      return platform::same_env_name(own.first, given.first);
    });
  });
  overrides.insert(overrides.end(), env.begin(), env.end());
  const auto result = platform::run_process(
      {platform::path_to_utf8(suite_), std::move(args), std::move(overrides)});
  return {result.exit_code, result.stdout_bytes.str(), result.stderr_bytes.str()};
}

fs::path SuiteTest::install_tool(const fs::path& path, const fs::path& from) {
  platform::create_directories(path.parent_path());
  // Removed first: MinGW's copy_file refuses to overwrite, whatever the
  // options say.
  fs::remove(path);
  fs::copy_file(from, path);
  return path;
}

void SuiteTest::write_behaviour(const fs::path& tool, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines)
    text += line + "\n";
  platform::write_file(fs::path(tool).replace_extension(".behaviour"), text);
}

void SuiteTest::expect_outcomes(const std::string& name,
                                std::span<const std::pair<std::string, std::string>> rows) const {
  for (const auto& [behaviour, failure] : rows) {
    write_behaviour(default_tool(), {behaviour});
    const SuiteRun run = run_suite({"--exact", name});
    EXPECT_EQ(failure_block(run.out, name), failure) << behaviour;
    EXPECT_EQ(run.status, failure.empty() ? 0 : 101) << behaviour;
  }
}

void SuiteTest::write_golden(const std::string& name, const std::string& bytes) const {
  platform::write_file(golden_dir() / name, bytes);
}

void SuiteTest::remove_golden(const std::string& name) const {
  fs::remove(golden_dir() / name);
}

void SuiteTest::run_failing_case(FailedCase& failed, const std::string& name,
                                 platform::EnvOverrides env) const {
  clear_tool_calls();
  failed.run = run_suite({"--exact", name}, std::move(env));
  failed.calls = tool_calls();
  failed.block = reproduction_block_of(failed.run.out, name);
  ASSERT_EQ(failed.run.status, 101) << failed.run.out;
  ASSERT_FALSE(failed.block.empty()) << failed.run.out;
}

std::vector<ToolCall> SuiteTest::tool_calls() const {
  // The tools number their files in the order of the calls, with leading
  // zeros, so the order of the names is that of the calls.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(log_dir()))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<ToolCall> calls;
  for (const auto& file : files) {
    std::istringstream log(platform::read_file(file));
    ToolCall call;
    for (std::string line; std::getline(log, line);) {
      const auto space = line.find(' ');
      const std::string field = line.substr(0, space);
      const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
      if (field == "call") call.command = value;
      if (field == "env") call.env.push_back(value);
      if (field == "settings") call.settings = value;
      if (field == "stdin") call.input = value;
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

std::vector<std::string> SuiteTest::tool_commands() const {
  std::vector<std::string> commands;
  for (const auto& call : tool_calls())
    commands.push_back(call.command);
  return commands;
}

std::vector<std::string> SuiteTest::sorted_tool_commands() const {
  auto commands = tool_commands();
  std::sort(commands.begin(), commands.end());
  return commands;
}

void SuiteTest::clear_tool_calls() const {
  fs::remove_all(log_dir());
  platform::create_directories(log_dir());
}

bool SuiteTest::temp_dir_is_empty() const {
  return fs::is_empty(temp_dir());
}

std::string rerun_command(const std::string& report) {
  const std::string_view intro = harness::kRerunIntro;
  const auto at = report.rfind(intro);
  if (at == std::string::npos) return "";
  const auto start = at + intro.size();
  return report.substr(start, report.find('\n', start) - start);
}

}  // namespace suite::e2e
