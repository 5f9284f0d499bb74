// Test-only, Windows: runs a built copy of the suite as a user would, under
// wine, against copies of the fixture kiv and a fixture project root, with a
// temporary directory of its own (TMP and TEMP, which GetTempPathW honours).
// The bash stand-in's directory goes in front of the PATH the suite gets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "platform/testing/scoped_env.h"
#include "platform/temp_dir.h"
#include "suite/testing/e2e_report.h"

namespace suite::e2e {

namespace fs = std::filesystem;

struct SuiteRun {
  int status = 0;
  std::string out;
  std::string err;
};

// One call of a fixture kiv, as its log file has it.
struct ToolCall {
  // "<the copy's name without extension> <arguments...>"
  std::string command;
  // HOME, USERPROFILE, QEL_HOME, KIV, LIVE and PATH entries as the tool
  // inherited them, in any spelling: "NAME=VALUE".
  std::vector<std::string> env;
  std::string settings;
  // Standard input, escaped: "hello world\n" reads "hello world\\n".
  std::string input;

  // The values of the entries named `name`, compared without regard to case.
  std::vector<std::string> values(std::string_view name) const;
};

class WindowsSuiteTest : public ::testing::Test {
 protected:
  // Fresh fixture root holding the project's golden files and, as its default
  // tool, a fixture kiv that keeps the contract.
  void SetUp() override;
  void TearDown() override;

  // The fixture root's copy of the suite, with KIV_BINARY unset unless `env`
  // sets it. `env` replaces the variables that the run sets of its own
  // (TMP, TEMP, PATH, FIXTURE_LOG) when it names them, in any spelling.
  SuiteRun run_suite(std::vector<std::string> args, platform::EnvOverrides env = {}) const;
  // The same for another executable of the suite.
  SuiteRun run_suite_at(const fs::path& suite, std::vector<std::string> args,
                        platform::EnvOverrides env = {}) const;

  // Copies the fixture kiv to `path`; returns `path`.
  static fs::path install_fixture_tool(const fs::path& path);
  // Writes the behaviour file of the fixture kiv at `tool` (see
  // tests/fixture_kiv/behaviour.h), one line per element.
  static void write_behaviour(const fs::path& tool, const std::vector<std::string>& lines);
  void write_golden(const std::string& name, const std::string& bytes) const;
  void remove_golden(const std::string& name) const;

  // Every call the fixture tools logged, ordered by command.
  std::vector<ToolCall> tool_calls() const;
  // Forgets the calls logged so far.
  void clear_tool_calls() const;
  // Their commands, ordered.
  std::vector<std::string> tool_commands() const;
  // Whether the suite's temporary directory is empty: no home left behind.
  bool temp_dir_is_empty() const;

  const fs::path& root() const { return root_; }
  fs::path default_tool() const { return root() / "target" / "debug" / "kiv.exe"; }
  fs::path golden_dir() const { return root() / "tests" / "golden" / "kiv"; }
  const fs::path& temp_dir() const { return tmpdir_->path(); }
  const fs::path& scratch() const { return scratch_->path(); }
  // PATH as the test has it, with the bash stand-in's directory in front.
  std::string path_with_bash() const;

 private:
  fs::path log_dir() const { return scratch() / "logs"; }

  fs::path root_;
  // The suite under test reads these from its own environment, which it
  // inherits from the test process.
  platform::ScopedEnv no_kiv_binary_{"KIV_BINARY", std::nullopt};
  platform::ScopedEnv no_test_threads_{"GOLDEN_KIV_TEST_THREADS", std::nullopt};
  std::optional<platform::TempDir> scratch_;
  std::optional<platform::TempDir> tmpdir_;
};

}  // namespace suite::e2e
