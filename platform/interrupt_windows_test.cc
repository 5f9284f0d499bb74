#include "platform/interrupt.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/child.h"
#include "platform/interrupt-windows.h"
#include "platform/path_text.h"
#include "platform/process-windows.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/testing/probe_path-windows.h"
#include "platform/unique_handle-windows.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// A grace period that every test's child outlasts: on Windows an
// interruption tells a child nothing beyond what its console did, so what a
// test starts ends by the kill.
constexpr auto kShortGrace = 50ms;

// A run of the probe on a thread of its own; the future holds what
// run_process threw.
std::future<void> start_probe(std::vector<std::string> args) {
  return std::async(std::launch::async, [args = std::move(args)] {
    run_process({test::child_probe_path(), args, {}});
  });
}

TEST(InterruptWindows, TheKillEndsTheChildAndWhatItStarted) {
  const TempDir dir = TempDir::create();
  const std::string pid_file = (dir.path() / "sleeper").string();
  InterruptWatch watch(kShortGrace);
  auto run = start_probe({"tree", pid_file});
  std::string text;
  while (!(std::ifstream(path_from_utf8(pid_file)) >> text))
    std::this_thread::sleep_for(10ms);
  const DWORD grandchild = static_cast<DWORD>(std::stoul(text));
  // A child TerminateProcess ends leaves this one running, holding the
  // run's output; the job ends both.
  const UniqueHandle sleeper(::OpenProcess(SYNCHRONIZE, FALSE, grandchild));
  ASSERT_TRUE(sleeper);
  watch.interrupt(Interruption::kTerminate);
  EXPECT_THROW(run.get(), Interrupted);
  EXPECT_EQ(::WaitForSingleObject(sleeper.get(), 10 * 1000), WAIT_OBJECT_0);
}

TEST(InterruptWindows, AnInterruptionFromWithinEndsARunningRun) {
  InterruptWatch watch(kShortGrace);
  auto run = start_probe({"sleep"});
  // Whether it comes before or after the start, the run ends interrupted.
  watch.interrupt(Interruption::kOutputLost);
  EXPECT_THROW(run.get(), Interrupted);
  EXPECT_TRUE(watch.interrupted());
  EXPECT_EQ(watch.from_outside(), std::nullopt);
  EXPECT_THROW(run_process({test::child_probe_path(), {"say", "x"}, {}}), Interrupted);
}

TEST(InterruptWindows, ARunThatEndsBeforeAnInterruptionKeepsItsResult) {
  InterruptWatch watch(kShortGrace);
  EXPECT_EQ(run_process({test::child_probe_path(), {"exit", "4"}, {}}).exit_code, 4);
  watch.interrupt(Interruption::kInterrupt);
  EXPECT_THROW(run_process({test::child_probe_path(), {"say", "x"}, {}}), Interrupted);
}

TEST(InterruptWindows, EachConsoleEventCutsTheRunsShortAsItsInterruption) {
  const std::pair<DWORD, Interruption> rows[] = {
      {CTRL_C_EVENT, Interruption::kInterrupt},     {CTRL_BREAK_EVENT, Interruption::kTerminate},
      {CTRL_CLOSE_EVENT, Interruption::kHangUp},    {CTRL_LOGOFF_EVENT, Interruption::kHangUp},
      {CTRL_SHUTDOWN_EVENT, Interruption::kHangUp},
  };
  // Without a watch the console's default handling stays.
  EXPECT_FALSE(detail::deliver_console_event(CTRL_C_EVENT));
  for (const auto& [event, why] : rows) {
    InterruptWatch watch(kShortGrace);
    auto run = start_probe({"sleep"});
    EXPECT_TRUE(detail::deliver_console_event(event)) << event;
    EXPECT_THROW(run.get(), Interrupted) << event;
    EXPECT_EQ(watch.from_outside(), why) << event;
  }
  EXPECT_FALSE(detail::deliver_console_event(CTRL_BREAK_EVENT));
  // A later watch starts afresh.
  InterruptWatch watch(kShortGrace);
  EXPECT_EQ(run_process({test::child_probe_path(), {"say", "x"}, {}}).stdout_bytes.view(), "x");
}

// A real Ctrl-C reaches the test and its child at the same moment, as a key
// press in the console does; the child may end on it before the test's own
// handler has run. Whichever comes first, the run is interrupted, never a
// result.
class ConsoleCtrlC : public ::testing::Test {
 protected:
  void SetUp() override {
    // A console of the test's own, always: the Ctrl-C goes to every process
    // attached to the console, and must reach none but the test and its
    // children (not ctest, nor the shell it was started from). The test's
    // own output goes on to where its standard handles lead.
    ::FreeConsole();
    if (!::AllocConsole()) {
      GTEST_SKIP() << "no console of its own to generate Ctrl-C in: " << ::GetLastError();
    }
    // On for this process and, by inheritance, its children.
    ASSERT_TRUE(::SetConsoleCtrlHandler(nullptr, FALSE));
  }

  void TearDown() override {
    // Back to the console it came with, where there is one.
    ::FreeConsole();
    ::AttachConsole(ATTACH_PARENT_PROCESS);
  }

  // How many runs of children ending on Ctrl-C with `status` ended with a
  // result instead of Interrupted, in `rounds` of a Ctrl-C to several at once.
  int misreports(const std::string& status, int rounds) {
    constexpr int kAtOnce = 6;
    std::vector<UniqueHandle> ready;
    std::vector<std::string> names;
    for (int i = 0; i < kAtOnce; ++i) {
      const std::wstring name = L"Local\\golden_kiv_ctrl_c_" +
                                std::to_wstring(::GetCurrentProcessId()) + L"_" +
                                std::to_wstring(i);
      ready.emplace_back(::CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
      EXPECT_TRUE(ready.back());
      names.emplace_back(name.begin(), name.end());
    }
    int wrong = 0;
    for (int round = 0; round < rounds; ++round) {
      InterruptWatch watch(kShortGrace);
      std::vector<std::future<CommandResult>> runs;
      for (int i = 0; i < kAtOnce; ++i) {
        runs.push_back(std::async(std::launch::async, [&, i] {
          return run_process({test::child_probe_path(), {"on-ctrl-c", status, names[i]}, {}});
        }));
      }
      for (const auto& event : ready)
        EXPECT_EQ(::WaitForSingleObject(event.get(), 30 * 1000), WAIT_OBJECT_0);
      EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
      for (auto& run : runs) {
        try {
          const CommandResult result = run.get();
          ++wrong;
          ADD_FAILURE() << "round " << round << ": a result, status " << result.exit_code;
        } catch (const Interrupted&) {
        }
      }
      // The watch outlives the event, or the console's default handling
      // would end the test.
      for (int wait = 0; wait < 1000 && !watch.interrupted(); ++wait)
        std::this_thread::sleep_for(10ms);
      EXPECT_EQ(watch.from_outside(), Interruption::kInterrupt);
    }
    return wrong;
  }
};

TEST_F(ConsoleCtrlC, AChildThatEndsOnItIsInterruptedEveryTime) {
  // As the default handling ends it (0xC000013A on Windows, 0 under wine),
  // by a handler that exits with that status, and by one that exits with 0.
  for (const char* status : {"default", "C000013A", "0"})
    EXPECT_EQ(misreports(status, 8), 0) << status;
}

TEST(InterruptWindows, AbandonEndsAReadBlockedOnAPipeSomeoneElseHolds) {
  // The write end stays open here, as it does in a process that escaped
  // the run's job, so the read would otherwise never end.
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0));
  const UniqueHandle writer(write_end);
  detail::ReadPipe pipe = detail::read_pipe_of(UniqueHandle(read_end));
  char buffer[16];
  auto read = std::async(std::launch::async, [&] { return pipe.read(buffer); });
  // Most likely inside ReadFile by now; the abandon works either way.
  std::this_thread::sleep_for(100ms);
  pipe.abandon();
  EXPECT_EQ(read.get(), std::nullopt);
  // And every later read, even with output waiting.
  DWORD n = 0;
  ASSERT_TRUE(::WriteFile(writer.get(), "abc", 3, &n, nullptr));
  EXPECT_EQ(pipe.read(buffer), std::nullopt);
}

}  // namespace
}  // namespace platform
