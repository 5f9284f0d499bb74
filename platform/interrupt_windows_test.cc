#include "platform/interrupt.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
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
#include "platform/running_children.h"
#include "platform/temp_dir.h"
#include "platform/testing/probe_path-windows.h"
#include "platform/thread_listener.h"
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

// How the interruption ended a run started on a thread of its own.
CutShortBy how_cut_short(std::future<void>& run) {
  try {
    run.get();
  } catch (const InterruptedRun& interrupted) {
    return interrupted.how();
  }
  ADD_FAILURE() << "the run was not cut short once started";
  return CutShortBy::kInterruption;
}

TEST(InterruptWindows, ARunStartedJustBeforeTheSuiteHeardOfAConsoleEventIsEndedAtOnce) {
  // The console tells the processes attached when the event comes, and the
  // suite's handler runs a little later: a child started in between was told
  // nothing and never will be, so it is ended at once, not after the grace
  // period. One started well before is left to the console, which (no real
  // event here) told it nothing either, and then to the kill. The grace
  // period is long enough that the two ends cannot be mistaken.
  const auto lead = detail::interruption_lead();
  ASSERT_GT(lead, std::chrono::nanoseconds::zero());
  // How the run ended; none when this thread was held up past the lead, so
  // that the child was no longer just started: such a round says nothing.
  auto round = [&](bool just_started) -> std::optional<CutShortBy> {
    InterruptWatch watch(std::chrono::seconds(1));
    auto run = start_probe({"sleep"});
    while (detail::running_children().running() == 0)
      std::this_thread::yield();
    const auto on_the_list = std::chrono::steady_clock::now();
    if (!just_started) std::this_thread::sleep_for(2 * lead);
    EXPECT_TRUE(detail::deliver_console_event(CTRL_C_EVENT));
    const bool in_time = std::chrono::steady_clock::now() - on_the_list < lead;
    const CutShortBy how = how_cut_short(run);
    if (just_started && !in_time) return std::nullopt;
    return how;
  };
  std::optional<CutShortBy> how;
  for (int tries = 0; tries < 3 && !how; ++tries)
    how = round(true);
  ASSERT_TRUE(how) << "held up past the lead every time";
  EXPECT_EQ(*how, CutShortBy::kEndAtOnce);
  EXPECT_EQ(round(false), CutShortBy::kKill);
}

// Records what the runs on its thread leave unsettled.
struct UnsettledRuns final : ThreadListener {
  std::vector<std::chrono::steady_clock::time_point> until;
  void run_unsettled(std::chrono::steady_clock::time_point time) override { until.push_back(time); }
};

TEST(InterruptWindows, ARunThatEndsWhileWatchedLeavesItsVerdictToItsListener) {
  // The console may have told the child of a Ctrl-C the suite has not heard
  // of yet: the run returns its result and says until when that may still
  // come, which for a child the Ctrl-C ended by default is the grace period.
  for (const char* status : {"0", "4", "C000013A"}) {
    SCOPED_TRACE(status);
    const auto settle = detail::interruption_settle_time(
        static_cast<std::int32_t>(std::stoul(status, nullptr, 16)));
    ASSERT_GT(settle, std::chrono::nanoseconds::zero());
    UnsettledRuns unsettled;
    const ListenOnThisThread listening(unsettled);
    {
      InterruptWatch watch(kShortGrace);
      const auto before = std::chrono::steady_clock::now();
      EXPECT_EQ(run_process({test::child_probe_path(), {"exit", status}, {}}).exit_code,
                static_cast<std::int32_t>(std::stoul(status, nullptr, 16)));
      const auto after = std::chrono::steady_clock::now();
      ASSERT_EQ(unsettled.until.size(), 1u);
      EXPECT_GE(unsettled.until[0], before + settle);
      EXPECT_LE(unsettled.until[0], after + settle);
    }
    // With no watch, no interruption can come.
    run_process({test::child_probe_path(), {"exit", status}, {}});
    EXPECT_EQ(unsettled.until.size(), 1u);
  }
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
