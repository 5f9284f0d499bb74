// A failed case's reproduction block and the re-run line, pasted into sh,
// dash and bash as a user pastes them: they run the case's tools, or the
// suite, exactly as named, whatever the paths hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/utf8.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {
namespace {

using ::testing::HasSubstr;

const std::vector<std::string> kShells = {"sh", "dash", "bash"};

class ReproductionTest : public SuiteTest {
 protected:
  // The text as a person pastes it into `shell`: read line by line from
  // its standard input, with the environment the suite's run had, `env`
  // after it.
  platform::CommandResult paste(const std::string& shell, const std::string& text,
                                const platform::EnvOverrides& env = {}) const {
    const fs::path file = scratch() / "pasted";
    platform::write_file(file, text);
    platform::EnvOverrides overrides = run_environment();
    overrides.insert(overrides.end(), env.begin(), env.end());
    return platform::run_process(
        {"sh", {"-c", shell + " -s < \"$1\"", "sh", file.native()}, overrides});
  }

  // A copy of the suite at `program`, run as run_suite runs the usual one.
  SuiteRun run_copy(const fs::path& program, std::vector<std::string> args,
                    const platform::EnvOverrides& env) const {
    platform::EnvOverrides overrides = run_environment();
    overrides.insert(overrides.end(), env.begin(), env.end());
    const auto result = platform::run_process({program.native(), std::move(args), overrides});
    return {result.exit_code, result.stdout_bytes.str(), result.stderr_bytes.str()};
  }
};

// Each case's block, from a run where every call fails, makes the calls the
// case made, in one home of its own, with the settings, input and
// variables the case gave (the home rebased), and stops where the case
// stopped.
TEST_F(ReproductionTest, EachCasesBlockMakesTheCallsTheCaseMadeInOneHomeOfItsOwn) {
  write_behaviour(default_tool(), {"exit * 99"});
  for (const std::string& name : case_names()) {
    SCOPED_TRACE(name);
    FailedCase failed;
    ASSERT_NO_FATAL_FAILURE(run_failing_case(failed, name));
    const std::vector<ToolCall>& by_suite = failed.calls;
    ASSERT_FALSE(by_suite.empty());
    const std::string& block = failed.block;
    for (const std::string& shell : kShells) {
      SCOPED_TRACE(shell);
      clear_tool_calls();
      const platform::CommandResult pasted = paste(shell, block);
      EXPECT_EQ(pasted.exit_code, 1) << block << pasted.stderr_bytes.view();
      const std::string out = pasted.stdout_bytes.str();
      EXPECT_THAT(out, HasSubstr("exit status: 99\nstopped: run " +
                                 std::to_string(by_suite.size()) + " did not exit with "));
      const std::vector<ToolCall> by_hand = tool_calls();
      ASSERT_NO_FATAL_FAILURE(expect_made_again(by_suite, by_hand, out));
      fs::remove_all(by_hand.front().values("HOME").at(0));
    }
  }
}

// golden_deliver's block holds every run of its contract, however early
// the case stopped: with a good tool it makes them all, in one home, where
// the three calls of separate homes would fail; with a failing one it
// stops where the case fails, and says which run.
TEST_F(ReproductionTest, DeliversBlockReproducesTheCaseWithAGoodToolAndAFailingOne) {
  std::vector<std::string> every_call;
  for (const CaseCall& call : calls_of("golden_deliver"))
    every_call.push_back("kiv " + call.args);

  // Cut short at its first run: a KIV_BINARY that does not start.
  FailedCase first;
  ASSERT_NO_FATAL_FAILURE(run_failing_case(
      first, "golden_deliver", {{"KIV_BINARY", (scratch() / "absent" / "kiv").native()}}));
  const std::string& unstarted = first.block;
  write_behaviour(default_tool(), {"exit deliver 3"});
  FailedCase failing;
  ASSERT_NO_FATAL_FAILURE(run_failing_case(failing, "golden_deliver"));
  const std::string& block = failing.block;

  for (const std::string& shell : kShells) {
    SCOPED_TRACE(shell);
    // The failing tool: the case's first two runs, and the stop.
    clear_tool_calls();
    const platform::CommandResult stopped = paste(shell, block);
    EXPECT_EQ(stopped.exit_code, 1);
    EXPECT_THAT(stopped.stdout_bytes.str(),
                HasSubstr("exit status: 3\nstopped: run 2 did not exit with 0, the golden "
                          "exit code\n"));
    EXPECT_EQ(tool_commands(), std::vector<std::string>(every_call.begin(), every_call.end() - 1));

    // The good tool, through the block of the same run and of the one cut
    // short at its start: every run of the contract, in one home.
    write_behaviour(default_tool(), {});
    for (const std::string* text : {&block, &unstarted}) {
      clear_tool_calls();
      // The tool KIV_BINARY named, absent when the case ran, is the good
      // one now.
      install_tool(scratch() / "absent" / "kiv");
      const platform::CommandResult good = paste(shell, *text);
      EXPECT_EQ(good.exit_code, 0) << good.stdout_bytes.view() << good.stderr_bytes.view();
      EXPECT_TRUE(good.stdout_bytes.str().ends_with(
          "every run ended as the case judges it; what the tool wrote is above\n"));
      EXPECT_EQ(tool_commands(), every_call);
      std::vector<std::string> homes;
      for (const ToolCall& call : tool_calls())
        homes.push_back(call.values("HOME").at(0));
      ASSERT_FALSE(homes.empty());
      EXPECT_EQ(std::count(homes.begin(), homes.end(), homes.front()), long(homes.size()));
      fs::remove_all(homes.front());
      fs::remove_all(scratch() / "absent");
    }
    write_behaviour(default_tool(), {"exit deliver 3"});
    // Cut short at its start, the block stops at the first run.
    clear_tool_calls();
    const platform::CommandResult unstarted_run = paste(shell, unstarted);
    EXPECT_EQ(unstarted_run.exit_code, 1);
    EXPECT_THAT(unstarted_run.stdout_bytes.str(), HasSubstr("stopped: run 1 did not start"));
    EXPECT_TRUE(tool_calls().empty());
  }
}

// The run golden_deliver only starts (its setup) is judged, by the case and
// by its block alike, by whether its program could be started: a tool that
// exits 126 or 127 of its own started, and the block goes on as the case
// did; a KIV_BINARY that names no program that can be run stops both at
// that run.
TEST_F(ReproductionTest, DeliversBlockJudgesTheSetupByWhetherItStarted) {
  const fs::path on_path = scratch() / "on-path";
  struct Row {
    const char* what;
    std::string kiv_binary;
    // What the setup exits with, when it starts at all.
    std::optional<int> setup_exit;
  };
  const fs::path named = scratch() / "named" / "kiv";
  const std::vector<Row> rows = {
      {"a setup that exits 127 of its own", named.native(), 127},
      {"a setup that exits 126 of its own", named.native(), 126},
      {"a name found on PATH, its setup exiting 127", "kiv", 127},
      {"a path where nothing is", (scratch() / "absent" / "kiv").native(), std::nullopt},
      {"a file that may not be executed", (scratch() / "plain" / "kiv").native(), std::nullopt},
      {"a directory", (scratch() / "dir" / "kiv").native(), std::nullopt},
      {"a name PATH does not hold", "kiv-nowhere", std::nullopt},
  };
  install_tool(named);
  install_tool(on_path / "kiv");
  install_tool(scratch() / "plain" / "kiv");
  fs::permissions(scratch() / "plain" / "kiv",
                  fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::remove);
  fs::create_directories(scratch() / "dir" / "kiv");
  const platform::EnvOverrides path = {{"PATH", on_path.native() + ":" + suite_path()}};
  // The deliver that follows the setup fails either way, for a block.
  write_behaviour(default_tool(), {"exit deliver 3"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string status = row.setup_exit ? std::to_string(*row.setup_exit) : "";
    for (const fs::path& tool : {named, on_path / "kiv"}) {
      write_behaviour(tool, row.setup_exit ? std::vector<std::string>{"exit setup " + status}
                                           : std::vector<std::string>{});
    }
    clear_tool_calls();
    platform::EnvOverrides env = path;
    env.emplace_back("KIV_BINARY", row.kiv_binary);
    const SuiteRun run = run_suite({"--exact", "golden_deliver"}, env);
    ASSERT_EQ(run.status, 101) << run.out;
    const std::string failure = failure_block(run.out, "golden_deliver");
    if (row.setup_exit) {
      EXPECT_EQ(failure, exit_code_mismatch("deliver", "3", "0"));
    } else {
      EXPECT_THAT(failure, ::testing::StartsWith("setup recvr failed: "));
    }
    const std::vector<std::string> by_suite = tool_commands();
    EXPECT_EQ(by_suite.size(), row.setup_exit ? 2u : 0u);
    const std::string block = reproduction_block_of(run.out, "golden_deliver");
    ASSERT_FALSE(block.empty()) << run.out;
    for (const std::string& shell : kShells) {
      SCOPED_TRACE(shell);
      clear_tool_calls();
      const platform::CommandResult pasted = paste(shell, block, path);
      const std::string out = pasted.stdout_bytes.str();
      EXPECT_EQ(pasted.exit_code, 1) << out << pasted.stderr_bytes.view();
      if (row.setup_exit) {
        EXPECT_THAT(out, HasSubstr("exit status: " + status + "\n-- run 2: "));
        EXPECT_THAT(out, HasSubstr("exit status: 3\nstopped: run 2 did not exit with 0"));
      } else {
        EXPECT_THAT(out, HasSubstr("stopped: run 1 did not start: "));
        EXPECT_THAT(out, ::testing::Not(HasSubstr("exit status: ")));
      }
      EXPECT_EQ(tool_commands(), by_suite);
      const auto home = out.find("home: ");
      ASSERT_NE(home, std::string::npos) << out;
      fs::remove_all(out.substr(home + 6, out.find(" (left in place)") - home - 6));
    }
  }
}

// Paths that the report escapes, or that sh would read as more than a
// word: the re-run line runs exactly the copy of the suite named, with
// exactly the KIV_BINARY of the run, and the block exactly the tool named.
TEST_F(ReproductionTest, HostilePathsRunExactlyTheProgramsNamed) {
  const std::vector<std::string> hostile = {
      "back\\x41slash",
      "rtl\xE2\x80\xAE"
      "exe",
      "not\xFF\xFEutf8",
      "bell\x07",
      "feed\n",
      "it's",
      "$(touch pwned)",
      "`touch pwned`",
  };
  for (const std::string& dir : hostile) {
    SCOPED_TRACE(dir);
    const fs::path where = scratch() / dir;
    fs::create_directories(where);
    const fs::path copy = where / "golden_kiv";
    fs::copy_file(suite(), copy);
    // The suite passes over a KIV_BINARY that is not UTF-8.
    const bool named_tool = platform::utf8::is_valid(where.native());
    platform::EnvOverrides env;
    fs::path tool = default_tool();
    if (named_tool) {
      tool = install_tool(where / "kiv");
      env.emplace_back("KIV_BINARY", tool.native());
    }
    write_behaviour(tool, {"exit stop 5"});
    const SuiteRun run = run_copy(copy, {"--exact", "golden_stop_all"}, env);
    ASSERT_EQ(run.status, 101) << run.out << run.err;
    const std::string line = rerun_command(run.out);
    const std::string block = reproduction_block_of(run.out, "golden_stop_all");
    ASSERT_FALSE(line.empty()) << run.out;
    ASSERT_FALSE(block.empty()) << run.out;
    for (const std::string& shell : kShells) {
      SCOPED_TRACE(shell);
      clear_tool_calls();
      const platform::CommandResult again = paste(shell, line + "\n");
      EXPECT_EQ(again.exit_code, 101) << line << "\n" << again.stderr_bytes.view();
      EXPECT_EQ(rerun_command(again.stdout_bytes.str()), line);
      ASSERT_EQ(tool_calls().size(), 1u) << line;
      EXPECT_EQ(tool_calls()[0].command, "kiv stop --all");
      // The log keeps a variable on one line.
      if (dir.find('\n') == std::string::npos) {
        EXPECT_EQ(tool_calls()[0].values("KIV"), std::vector<std::string>{tool.native()});
      }

      clear_tool_calls();
      const platform::CommandResult by_hand = paste(shell, block);
      EXPECT_THAT(by_hand.stdout_bytes.str(), HasSubstr("exit status: 5\nstopped: run 1"))
          << block << by_hand.stderr_bytes.view();
      ASSERT_EQ(tool_calls().size(), 1u) << block;
      EXPECT_EQ(tool_calls()[0].command, "kiv stop --all");
      // The log keeps a variable on one line.
      if (dir.find('\n') == std::string::npos) {
        EXPECT_EQ(tool_calls()[0].values("KIV"), std::vector<std::string>{tool.native()});
      }
      const std::string home = tool_calls()[0].values("HOME").at(0);
      fs::remove_all(home);
    }
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(scratch() / "pwned"));
    fs::remove_all(where);
  }
}

}  // namespace
}  // namespace suite::e2e
