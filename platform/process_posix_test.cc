#include "platform/process.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/error.h"
#include "platform/temp_dir.h"
#include "platform/termination.h"
#include "platform/thread_listener.h"
#include "platform/unique_fd-posix.h"

namespace platform {
namespace {

CommandResult sh(std::string script, std::vector<std::pair<std::string, std::string>> env = {}) {
  return run_process({"sh", {"-c", std::move(script)}, std::move(env)});
}

TEST(RunProcess, CapturesExitCodeAndBothStreams) {
  const auto result = sh("printf out; printf err >&2; exit 7");
  EXPECT_EQ(result.exit_code, 7);
  EXPECT_EQ(result.stdout_bytes, "out");
  EXPECT_EQ(result.stderr_bytes, "err");
}

TEST(RunProcess, AChildEndedBySignalHasExitCodeMinusOne) {
  EXPECT_EQ(sh("kill -TERM $$").exit_code, -1);
}

TEST(RunProcess, AChildEndedBySignalIsToldBySignal) {
  struct Row {
    const char* script;
    int signal;
    const char* text;
  };
  // Whether a core is written is the machine's business unless the child
  // raises its own limit (a pattern that pipes cores to a program ignores a
  // limit of 0), so only the signal is asserted here.
  const Row rows[] = {
      {"kill -SEGV $$", SIGSEGV, "killed by signal 11 (SIGSEGV)"},
      {"kill -KILL $$", SIGKILL, "killed by signal 9 (SIGKILL)"},
      {"kill -ABRT $$", SIGABRT, "killed by signal 6 (SIGABRT)"},
  };
  for (const Row& row : rows) {
    const auto result = sh(row.script);
    EXPECT_EQ(result.exit_code, -1) << row.script;
    EXPECT_EQ(result.signal, row.signal) << row.script;
    EXPECT_EQ(termination_text(result).rfind(row.text, 0), 0u) << termination_text(result);
  }
  const auto exited = sh("exit 3");
  EXPECT_EQ(exited.signal, 0);
  EXPECT_EQ(termination_text(exited), "exited with code 3");
}

TEST(RunProcess, ACoreDumpedIsTold) {
  // The child raises its own core limit; the core, where the system's
  // pattern writes one beside the process, lands in a directory of the
  // test's own. A pattern that pipes the core to a program, or one that
  // cannot be written, may dump none.
  const auto dir = TempDir::create();
  const auto result =
      sh("cd '" + dir.path().native() + "' && ulimit -c unlimited && kill -SEGV $$");
  ASSERT_EQ(result.signal, SIGSEGV);
  if (!result.core_dumped) GTEST_SKIP() << "this system wrote no core for a permitting child";
  EXPECT_EQ(termination_text(result), "killed by signal 11 (SIGSEGV), core dumped");
}

TEST(RunProcess, StandardInputReadsEndOfInputAtOnce) {
  const auto result = sh("if read line; then echo got; else echo eof; fi; wc -c");
  EXPECT_EQ(result.stdout_bytes, "eof\n0\n");
}

TEST(RunProcess, ArgumentsArriveUnchanged) {
  const std::vector<std::string> args = {"-c",     "printf '[%s]' \"$@\"", "zero", "a b", "",
                                         "'\"\\$x"};
  const auto result = run_process({"/bin/sh", args, {}});
  EXPECT_EQ(result.stdout_bytes, "[a b][]['\"\\$x]");
}

TEST(RunProcess, OverridesReplaceInheritedVariablesOnTheChildOnly) {
  const auto result = sh("printf '%s|%s' \"$HOME\" \"$GOLDEN_TEST_VAR\"; env | grep -c '^HOME='",
                         {{"HOME", "/over"}, {"GOLDEN_TEST_VAR", "v=1"}});
  EXPECT_EQ(result.stdout_bytes,
            "/over|v=1"
            "1\n");
  EXPECT_EQ(std::getenv("GOLDEN_TEST_VAR"), nullptr);
}

TEST(RunProcess, BareNamesAreLookedUpInTheChildPath) {
  // With no sh on the child's PATH the suite's own PATH still finds it.
  EXPECT_EQ(run_process({"sh", {"-c", "exit 3"}, {{"PATH", "/nonexistent"}}}).exit_code, 3);
  try {
    run_process({"no-such-program-anywhere", {}, {}});
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kNotFound);
    EXPECT_EQ(error.message(), "program not found");
  }
}

TEST(RunProcess, AProgramThatCannotBeExecutedIsALaunchError) {
  try {
    run_process({"/nonexistent/tool", {}, {}});
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kNotFound);
    EXPECT_EQ(error.os_code(), 2);
  }
  EXPECT_THROW(run_process({"/etc/passwd", {}, {}}), Error);
}

TEST(RunProcess, ChildrenStartedAtOnceHoldOnlyTheirOwnThreeDescriptors) {
  // A descriptor opened without close-on-exec, as a careless library might.
  const UniqueFd careless(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(careless);
  constexpr std::size_t kThreads = 16;
  std::vector<std::string> listings(kThreads);
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < kThreads; ++i) {
      threads.emplace_back([&listings, i] {
        // ls opens the listing itself as 3; anything inherited would show too.
        listings[i] = run_process({"ls", {"-v", "/proc/self/fd"}, {}}).stdout_bytes;
      });
    }
  }
  for (const auto& listing : listings)
    EXPECT_EQ(listing, "0\n1\n2\n3\n");
}

TEST(RunProcess, DrainsLargeOutputOnBothStreamsWithoutBlocking) {
  // Far beyond a pipe's buffer on each stream, written interleaved.
  const auto result =
      sh("i=0; while [ $i -lt 4 ]; do head -c 4194304 /dev/zero; head -c 4194304 /dev/zero >&2; "
         "i=$((i+1)); done");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_bytes.size(), 16u << 20);
  EXPECT_EQ(result.stderr_bytes.size(), 16u << 20);
}

TEST(RunProcess, OutputOfDescendantsIsReadUntilTheyCloseIt) {
  EXPECT_EQ(sh("(sleep 0.1; echo late) & echo early").stdout_bytes, "early\nlate\n");
}

TEST(RunProcess, ASignalTheChildSendsItsOwnGroupStaysInIt) {
  // Without a group of its own, this would end the test process too.
  EXPECT_EQ(sh("kill -TERM 0; sleep 1; exit 0").exit_code, -1);
}

class Listener final : public ThreadListener {
 public:
  void output_held_open(const Command& command, std::chrono::nanoseconds waited) override {
    calls.push_back({command.args.back(), waited, std::this_thread::get_id()});
  }
  std::chrono::nanoseconds held_output_delay() const noexcept override {
    return std::chrono::milliseconds(50);
  }
  struct Call {
    std::string script;
    std::chrono::nanoseconds waited;
    std::thread::id thread;
  };
  std::vector<Call> calls;
};

TEST(RunProcess, OutputHeldOpenAfterTheChildEndedIsToldOnceAndStillWaitedFor) {
  Listener listener;
  const ListenOnThisThread listening(listener);
  const std::string lingering = "(sleep 0.5; echo late) & echo early";
  EXPECT_EQ(sh(lingering).stdout_bytes, "early\nlate\n");
  // A child that is simply slow, and one whose output closes at its end.
  EXPECT_EQ(sh("sleep 0.3; echo slow").stdout_bytes, "slow\n");
  EXPECT_EQ(sh("echo quick").stdout_bytes, "quick\n");
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0].script, lingering);
  EXPECT_EQ(listener.calls[0].waited, std::chrono::milliseconds(50));
  EXPECT_EQ(listener.calls[0].thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace platform
