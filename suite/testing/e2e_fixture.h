// Test-only: runs a built copy of the suite as a user would, against copies
// of the fixture kiv (tests/fixture_kiv) and a fixture project root, with a
// temporary directory of its own. Under wine the paths are Windows paths, and
// the bash stand-in's directory goes in front of the PATH the suite gets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "platform/temp_dir.h"
#include "platform/testing/scoped_env.h"
#include "suite/testing/e2e_report.h"

namespace suite::e2e {

namespace fs = std::filesystem;

// The file name of a program named `stem`: "kiv", or "kiv.exe" on Windows.
std::string program_file_name(const std::string& stem);

// The command of the last line of `report` that runs its failed cases
// again, after its intro; empty when it has none.
std::string rerun_command(const std::string& report);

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

  // The values of the entries named `name`, compared as the platform
  // compares names.
  std::vector<std::string> values(std::string_view name) const;
};

// Whether `by_hand`, the calls a pasted reproduction block made, printing
// `out`, are the calls `by_suite` of the case's run made again in one home
// of the block's own, the one `out` names: each with the command, settings
// file, input and variables the case gave, a value under the case's home
// rebased onto the block's. Fatal when the block made another number of
// calls.
void expect_made_again(const std::vector<ToolCall>& by_suite, const std::vector<ToolCall>& by_hand,
                       const std::string& out);

// Platform-bound pieces, in e2e_fixture-posix.cc and e2e_fixture-windows.cc.

// The path of the golden file `name` under `root` as the suite shows it:
// the root joined with the relative directory as written.
std::string shown_golden_file(const fs::path& root, const std::string& name);
// A crash of the fixture tool's `command` as the platform has them (POSIX:
// killed by SIGSEGV; Windows: status 0xC0000005), and how a run's record
// words it, run directly and through bash.
struct Crash {
  // The behaviour line (tests/fixture_kiv/behaviour.h).
  std::string behaviour;
  std::string direct;
  std::string piped;
};
Crash crash_of(const std::string& command);
// A failed case's reproduction block in the report, less its label; empty
// when it has none.
std::string reproduction_block_of(const std::string& report, const std::string& name);
// The variables that point the suite's temporary directory at `dir`.
platform::EnvOverrides temp_dir_environment(const fs::path& dir);
// The PATH a run of the suite gets: the test's own, with what the piped cases
// need in front.
std::string path_for_suite();

class SuiteTest : public ::testing::Test {
 protected:
  // The usual fixture root and its copy of the suite.
  SuiteTest();
  // Another root, with the copy of the suite built for it.
  SuiteTest(fs::path root, fs::path suite);

  // Fresh fixture root holding, as its default tool, a fixture kiv that
  // keeps the contract, and the golden files of every name the project has,
  // each holding what that tool does; no calls logged.
  void SetUp() override;
  void TearDown() override;

  // The copy of the suite, with KIV_BINARY unset unless `env` sets it, and a
  // test engine's variables (a shard, Bazel's) empty. `env` replaces the
  // variables the run sets of its own (those, the temporary directory's,
  // PATH, FIXTURE_LOG) when it names them.
  SuiteRun run_suite(std::vector<std::string> args, platform::EnvOverrides env = {}) const;

  // A run of the case `name` alone (`env` as run_suite takes it) that
  // failed, and the calls its tools logged and its reproduction block.
  struct FailedCase {
    SuiteRun run;
    std::vector<ToolCall> calls;
    std::string block;
  };
  // Makes that run, forgetting the calls logged before it. Fatal when the
  // case did not fail or its report has no block.
  void run_failing_case(FailedCase& failed, const std::string& name,
                        platform::EnvOverrides env = {}) const;

  // Copies the fixture kiv to `path`, or another program when `from` is given;
  // returns `path`.
  static fs::path install_tool(const fs::path& path, const fs::path& from = fixture_tool());
  // Writes the behaviour file of the fixture kiv at `tool` (see
  // tests/fixture_kiv/behaviour.h), one line per element.
  static void write_behaviour(const fs::path& tool, const std::vector<std::string>& lines);
  // For each row, a behaviour line and the failure it must give the case
  // `name` ("" for a pass): runs that case alone with the behaviour and
  // expects the failure, and the status that goes with it.
  void expect_outcomes(const std::string& name,
                       std::span<const std::pair<std::string, std::string>> rows) const;
  // The project's own golden files in place of the fixture tool's: those
  // the stand-in follows.
  void use_project_golden_files() const;
  void write_golden(const std::string& name, const std::string& bytes) const;
  void remove_golden(const std::string& name) const;

  // Every call the fixture tools logged, in the order they were made.
  std::vector<ToolCall> tool_calls() const;
  // Their commands, in the same order.
  std::vector<std::string> tool_commands() const;
  // The same, sorted: for runs whose calls overlap.
  std::vector<std::string> sorted_tool_commands() const;
  // Forgets the calls logged so far.
  void clear_tool_calls() const;
  // Whether the suite's temporary directory is empty: no home left behind.
  bool temp_dir_is_empty() const;

  const fs::path& root() const { return root_; }
  const fs::path& suite() const { return suite_; }
  fs::path default_tool() const;
  fs::path golden_dir() const { return root() / "tests" / "golden" / "kiv"; }
  // The suite's temporary directory, where homes are made.
  const fs::path& temp_dir() const { return tmpdir_->path(); }
  const fs::path& scratch() const { return scratch_->path(); }
  // The directory the fixture tools log their calls in (FIXTURE_LOG).
  fs::path log_dir() const { return scratch() / "logs"; }
  // A golden file's path as the suite's messages show it.
  std::string shown_golden_path(const std::string& name) const {
    return shown_golden_file(root(), name);
  }
  // PATH as the suite's run gets it.
  std::string suite_path() const;
  // The variables the run sets of its own.
  platform::EnvOverrides run_environment() const;

  static fs::path fixture_tool();
  static fs::path standin_tool();

 private:
  fs::path root_;
  fs::path suite_;
  // The suite under test reads these from its own environment, which it
  // inherits from the test process.
  platform::ScopedEnv no_kiv_binary_{"KIV_BINARY", std::nullopt};
  platform::ScopedEnv no_test_threads_{"GOLDEN_KIV_TEST_THREADS", std::nullopt};
  std::optional<platform::TempDir> scratch_;
  std::optional<platform::TempDir> tmpdir_;
};

}  // namespace suite::e2e
