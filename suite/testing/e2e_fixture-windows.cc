#include "suite/testing/e2e_fixture-windows.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/process.h"

namespace suite::e2e {
namespace {

fs::path from_build(const char* utf8) {
  return platform::path_from_utf8(utf8);
}

}  // namespace

std::vector<std::string> ToolCall::values(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& entry : env) {
    const std::string_view text = entry;
    const auto equals = text.find('=', 1);
    if (equals != std::string_view::npos && platform::same_env_name(text.substr(0, equals), name))
      found.emplace_back(text.substr(equals + 1));
  }
  return found;
}

void WindowsSuiteTest::SetUp() {
  root_ = from_build(FIXTURE_ROOT);
  scratch_.emplace(platform::TempDir::create());
  tmpdir_.emplace(platform::TempDir::create());
  platform::create_directories(log_dir());
  fs::remove_all(root());
  platform::create_directories(golden_dir());
  // File by file: MinGW's std::filesystem::copy refuses an existing target
  // directory.
  for (const auto& golden : fs::directory_iterator(from_build(SOURCE_ROOT) / "tests/golden/kiv"))
    fs::copy_file(golden.path(), golden_dir() / golden.path().filename());
  install_fixture_tool(default_tool());
}

void WindowsSuiteTest::TearDown() {
  fs::remove_all(root());
  tmpdir_.reset();
  scratch_.reset();
}

std::string WindowsSuiteTest::path_with_bash() const {
  const std::string bash_dir = platform::path_to_utf8(from_build(BASH_STANDIN).parent_path());
  const auto inherited = platform::get_env("PATH");
  return inherited ? bash_dir + ";" + *inherited : bash_dir;
}

SuiteRun WindowsSuiteTest::run_suite(std::vector<std::string> args,
                                     platform::EnvOverrides env) const {
  return run_suite_at(from_build(FIXTURE_SUITE), std::move(args), std::move(env));
}

SuiteRun WindowsSuiteTest::run_suite_at(const fs::path& suite, std::vector<std::string> args,
                                        platform::EnvOverrides env) const {
  platform::EnvOverrides overrides = {
      {"TMP", platform::path_to_utf8(temp_dir())},
      {"TEMP", platform::path_to_utf8(temp_dir())},
      {"PATH", path_with_bash()},
      {"FIXTURE_LOG", platform::path_to_utf8(log_dir())},
  };
  std::erase_if(overrides, [&](const auto& own) {
    return std::any_of(env.begin(), env.end(), [&](const auto& given) {
      return platform::same_env_name(own.first, given.first);
    });
  });
  overrides.insert(overrides.end(), env.begin(), env.end());
  const auto result =
      platform::run_process({platform::path_to_utf8(suite), std::move(args), std::move(overrides)});
  return {result.exit_code, result.stdout_bytes.str(), result.stderr_bytes.str()};
}

fs::path WindowsSuiteTest::install_fixture_tool(const fs::path& path) {
  platform::create_directories(path.parent_path());
  fs::copy_file(from_build(FIXTURE_TOOL), path, fs::copy_options::overwrite_existing);
  return path;
}

void WindowsSuiteTest::write_behaviour(const fs::path& tool,
                                       const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines)
    text += line + "\n";
  platform::write_file(fs::path(tool).replace_extension(".behaviour"), text);
}

void WindowsSuiteTest::write_golden(const std::string& name, const std::string& bytes) const {
  platform::write_file(golden_dir() / name, bytes);
}

void WindowsSuiteTest::remove_golden(const std::string& name) const {
  fs::remove(golden_dir() / name);
}

std::vector<ToolCall> WindowsSuiteTest::tool_calls() const {
  std::vector<ToolCall> calls;
  for (const auto& entry : fs::directory_iterator(log_dir())) {
    std::istringstream log(platform::read_file(entry.path()));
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
  std::sort(calls.begin(), calls.end(),
            [](const ToolCall& a, const ToolCall& b) { return a.command < b.command; });
  return calls;
}

void WindowsSuiteTest::clear_tool_calls() const {
  fs::remove_all(log_dir());
  platform::create_directories(log_dir());
}

std::vector<std::string> WindowsSuiteTest::tool_commands() const {
  std::vector<std::string> commands;
  for (const auto& call : tool_calls())
    commands.push_back(call.command);
  return commands;
}

bool WindowsSuiteTest::temp_dir_is_empty() const {
  return fs::is_empty(temp_dir());
}

}  // namespace suite::e2e
