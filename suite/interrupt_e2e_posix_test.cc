// The built suite interrupted as a shell, a CI runner or a closed pipe does
// it: what it reports, how it ends, and that it leaves no home and no
// process of the run behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/environment.h"
#include "platform/file.h"
#include "platform/shell_line.h"
#include "platform/testing/process_ended-posix.h"
#include "suite/testing/e2e_fixture.h"
#include "suite/testing/shell_tool-posix.h"

namespace suite::e2e {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Records the tool's process and its parent (bash, in the piped form), then
// becomes a sleeper that ends by any of the signals.
std::string sleeping_tool() {
  return R"(printf '%s %s\n' $$ $PPID >> "$FIXTURE_PIDS"
exec sleep 30
)";
}

class InterruptTest : public SuiteTest {
 protected:
  fs::path pids_path() const { return scratch() / "pids"; }

  // Starts the suite with its report going to files, as run_suite would
  // run it but without waiting for it.
  pid_t start(std::vector<std::string> args) {
    return start_program(suite().native(), std::move(args));
  }

  pid_t start_program(const std::string& program, std::vector<std::string> args) {
    // The suite's own run environment, as run_suite gives it, with the file
    // the shell tools record their processes in.
    platform::EnvOverrides overrides = run_environment();
    overrides.emplace_back("FIXTURE_PIDS", pids_path().native());
    std::vector<std::string> env =
        platform::merge_environment(platform::environment_entries(), overrides);
    args.insert(args.begin(), program);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (scratch() / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (scratch() / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv;
    for (auto& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : env)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    EXPECT_EQ(spawned, 0);
    return pid;
  }

  struct Ended {
    int signal = 0;
    int status = -1;
    std::string out;
  };

  Ended finish(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Ended ended;
    if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
    ended.out = platform::read_file(scratch() / "out");
    return ended;
  }

  // The processes the tools recorded, once `count` tools have started.
  std::vector<pid_t> await_pids(std::size_t count) const {
    while (true) {
      std::ifstream in(pids_path());
      std::vector<pid_t> pids;
      std::size_t lines = 0;
      for (std::string line; std::getline(in, line); ++lines) {
        std::istringstream words(line);
        for (pid_t pid; words >> pid;)
          pids.push_back(pid);
      }
      if (lines >= count) return pids;
      std::this_thread::sleep_for(10ms);
    }
  }

  // Whether the process has ended; an orphan may linger as a zombie of
  // whoever adopted it, which counts as ended.
  static bool gone(pid_t pid) { return platform::testing::process_ended(pid, 3s); }
};

TEST_F(InterruptTest, EachSignalEndsTheRunCleanlyAndTheSuiteByThatSignal) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A fresh root, temporary directory and scratch for each signal.
    SetUp();
    write_shell_tool(default_tool(), sleeping_tool());
    const pid_t suite = start({"--test-threads", of_all(0)});
    // Each case's first call sleeps: the direct tools, golden_deliver's setup
    // and the tools under bash.
    const std::vector<pid_t> pids = await_pids(case_names().size());
    ASSERT_EQ(::kill(suite, signal), 0);
    const Ended ended = finish(suite);

    EXPECT_EQ(ended.signal, signal) << ended.out;
    for (const auto& name : case_names())
      EXPECT_TRUE(reported(ended.out, name, "interrupted")) << name << "\n" << ended.out;
    // libtest's summary counts them as failed; the line after it says why.
    EXPECT_THAT(ended.out,
                HasSubstr("test result: FAILED. 0 passed; " + of_all(0) +
                          " failed; 0 ignored; 0 measured; 0 filtered out; finished in "));
    EXPECT_THAT(ended.out, HasSubstr("s\n" + of_all(0) + " interrupted\n\n"));
    EXPECT_TRUE(temp_dir_is_empty()) << signal;
    for (const pid_t pid : pids)
      EXPECT_TRUE(gone(pid)) << "process " << pid << " outlived the run, signal " << signal;
  }
}

// One case at a time: the first is cut short and the others never start.
// The re-run line names them all, and its words say which never ran.
TEST_F(InterruptTest, TheReRunLineNamesTheInterruptedCaseAndEveryCaseThatNeverRan) {
  write_shell_tool(default_tool(), sleeping_tool());
  const pid_t running = start({"--test-threads", "1"});
  await_pids(1);
  ASSERT_EQ(::kill(running, SIGINT), 0);
  const Ended ended = finish(running);
  const std::vector<std::string> names = case_names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_TRUE(reported(ended.out, names.front(), "interrupted")) << ended.out;
  std::vector<std::string> words = {suite().native(), "--exact"};
  words.insert(words.end(), names.begin(), names.end());
  const std::string intro = "to run the failed cases again, and the " + of_all(1) + " not run: ";
  EXPECT_TRUE(ended.out.ends_with(intro + platform::shell_line({}, words) + "\n")) << ended.out;
}

TEST_F(InterruptTest, AToolThatIgnoresTheSignalAndAnEscapedHolderDoNotKeepTheRunAlive) {
  // The tool ignores the signal, so only the kill after the grace period
  // ends it; what it started in a session of its own keeps its output open.
  write_shell_tool(default_tool(),
                   R"(setsid sh -c 'printf "%s\n" $$ >> "$FIXTURE_PIDS"; exec sleep 60' &
trap '' INT TERM HUP
printf '%s\n' $$ >> "$FIXTURE_PIDS"
exec sleep 30
)");
  const pid_t suite = start({"--exact", "golden_setup"});
  const std::vector<pid_t> pids = await_pids(2);
  ASSERT_EQ(::kill(suite, SIGTERM), 0);
  const Ended ended = finish(suite);
  EXPECT_EQ(ended.signal, SIGTERM);
  EXPECT_TRUE(reported(ended.out, "golden_setup", "interrupted")) << ended.out;
  EXPECT_TRUE(temp_dir_is_empty());
  // The escaped one is out of the run's reach by design; the test ends it.
  int alive = 0;
  for (const pid_t pid : pids) {
    if (!gone(pid)) {
      ++alive;
      ::kill(pid, SIGKILL);
    }
  }
  EXPECT_EQ(alive, 1);
}

TEST_F(InterruptTest, AnInterruptedCaseShowsTheRunItCutShortInEveryReport) {
  write_shell_tool(default_tool(), "echo halfway\n" + sleeping_tool());
  const fs::path junit = scratch() / "report.xml";
  const pid_t suite = start({"--exact", "golden_setup", "--junit", junit.native()});
  await_pids(1);
  ASSERT_EQ(::kill(suite, SIGINT), 0);
  const Ended text = finish(suite);
  EXPECT_EQ(text.signal, SIGINT) << text.out;
  EXPECT_THAT(text.out, HasSubstr("\ninterrupted:\n\n---- golden_setup stdout ----\n\n"
                                  "== golden_setup: tool run 1 ==\ncommand: "));
  const std::string record = record_block(text.out, "golden_setup", 1);
  EXPECT_THAT(record, HasSubstr("\ninterrupted: the run was cut short; its output until then\n"));
  EXPECT_THAT(record, HasSubstr("\nended: killed by signal 2 (SIGINT)\n"
                                "-- stdout: 8 bytes --\n| halfway\n"));
  EXPECT_FALSE(record_field(record, "home").empty());
  EXPECT_THAT(text.out, HasSubstr("\nhome " + record_field(record, "home") + " held "));
  EXPECT_THAT(
      platform::read_file(junit),
      HasSubstr(
          "<error type=\"interrupted\" message=\"the run was interrupted while this case ran\">"
          "== golden_setup: tool run 1 ==\ncommand: "));
  EXPECT_THAT(platform::read_file(junit), HasSubstr("-- stdout: 8 bytes --\n| halfway\n"));
  EXPECT_TRUE(temp_dir_is_empty());

  fs::remove(pids_path());
  const pid_t json_suite = start({"--exact", "golden_setup", "--format", "json"});
  await_pids(1);
  ASSERT_EQ(::kill(json_suite, SIGINT), 0);
  const Ended json = finish(json_suite);
  EXPECT_THAT(
      json.out,
      HasSubstr(R"("reason":"interrupted","stdout":"== golden_setup: tool run 1 ==\ncommand: )"));
  EXPECT_THAT(json.out, HasSubstr(R"(-- stdout: 8 bytes --\n| halfway\n)"));
}

TEST_F(InterruptTest, AToolSignallingItsOwnGroupDoesNotEndTheSuite) {
  write_shell_tool(default_tool(), "kill -TERM 0\nsleep 1\n");
  const SuiteRun run = run_suite({"--exact", "golden_stop_all"});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(failure_block(run.out, "golden_stop_all"),
            "assertion `left == right` failed: exit code mismatch for stop_all\n"
            "  left: -1\n right: 0");
  EXPECT_THAT(run.out, HasSubstr("0 passed; 1 failed; 0 ignored; 0 measured; " + of_all(1) +
                                 " filtered out;"));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(InterruptTest, AReportNobodyReadsAnyMoreEndsTheRunWith101) {
  // The setups sleep; the other cases end soon after head has gone, and the
  // first line the suite then writes meets a closed pipe.
  write_shell_tool(default_tool(), R"(case "$1" in
  setup) printf '%s %s\n' $$ $PPID >> "$FIXTURE_PIDS"; exec sleep 30 ;;
  *) cat > /dev/null; sleep 1; exit 0 ;;
esac
)");
  const pid_t shell = start_program(
      "/bin/bash",
      {"-c", "\"$0\" --test-threads " + of_all(0) + " | head -2; exit ${PIPESTATUS[0]}",
       suite().native()});
  const std::vector<pid_t> pids = await_pids(2);
  const Ended ended = finish(shell);
  EXPECT_EQ(ended.status, 101);
  EXPECT_EQ(ended.out, "\nrunning " + of_all(0) + " tests\n");
  EXPECT_THAT(platform::read_file(scratch() / "err"),
              HasSubstr("error: could not write the report to standard output"));
  EXPECT_TRUE(temp_dir_is_empty());
  for (const pid_t pid : pids)
    EXPECT_TRUE(gone(pid)) << "process " << pid << " outlived the run";
}

}  // namespace
}  // namespace suite::e2e
