#include "platform/interrupt.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/testing/process_ended-posix.h"
#include "platform/thread_listener.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Longer than any test may take: a run that ends under it was ended by the
// interruption's own course, not by the grace period running out.
constexpr auto kForever = std::chrono::hours(1);

class InterruptTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

  // Waits until the child has written its process ids to `name`; returns them.
  std::vector<pid_t> await_pids(const std::string& name) const {
    while (true) {
      std::ifstream in(path(name));
      std::vector<pid_t> pids;
      for (pid_t pid; in >> pid;)
        pids.push_back(pid);
      if (!pids.empty() && in.eof()) return pids;
      std::this_thread::sleep_for(10ms);
    }
  }

  // A run of `script` under sh on a thread of its own; the future holds what
  // run_process threw.
  static std::future<void> start(std::string script) {
    return std::async(std::launch::async, [script = std::move(script)] {
      run_process({"sh", {"-c", script}, {}});
    });
  }

  // The run's children were reaped by it; what they started ends as a
  // zombie of whoever adopts it.
  static bool gone(pid_t pid) { return platform::testing::process_ended(pid, 2s); }

  TempDir dir_ = TempDir::create();
};

TEST_F(InterruptTest, EachSignalReachesTheToolUnderBashAndCutsTheRunShort) {
  const std::pair<int, Interruption> rows[] = {
      {SIGINT, Interruption::kInterrupt},
      {SIGTERM, Interruption::kTerminate},
      {SIGHUP, Interruption::kHangUp},
  };
  for (const auto& [signal, why] : rows) {
    const std::string pids = "pids" + std::to_string(signal);
    InterruptWatch watch(kForever);
    // As in the piped form: bash waits on a pipeline whose member is the
    // tool, which no signal sent to bash alone would reach.
    auto run = start("bash -c 'sh -c \"echo \\$\\$ > " + path(pids) + "; exec sleep 30\" | cat'");
    const pid_t tool = await_pids(pids).front();
    ASSERT_EQ(::kill(::getpid(), signal), 0);
    EXPECT_THROW(run.get(), Interrupted) << signal;
    EXPECT_TRUE(gone(tool)) << signal;
    EXPECT_EQ(watch.from_outside(), why);
    // Nothing starts any more.
    EXPECT_THROW(run_process({"true", {}, {}}), Interrupted);
  }
  // A later watch starts afresh.
  InterruptWatch watch(kForever);
  EXPECT_EQ(run_process({"true", {}, {}}).exit_code, 0);
  EXPECT_FALSE(watch.interrupted());
}

TEST_F(InterruptTest, ARunCutShortHandsBackWhatItCapturedUntilThen) {
  InterruptWatch watch(kForever);
  auto run = start("echo partial; echo oops >&2; echo $$ > " + path("pids") + "; exec sleep 30");
  await_pids("pids");
  ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
  try {
    run.get();
    ADD_FAILURE() << "the run was not cut short";
  } catch (const InterruptedRun& interrupted) {
    EXPECT_EQ(interrupted.captured().stdout_bytes.view(), "partial\n");
    EXPECT_EQ(interrupted.captured().stderr_bytes.view(), "oops\n");
    EXPECT_EQ(interrupted.captured().signal, SIGINT);
    // However shortly before the signal it started: only the suite passes
    // signals on, so none is ever missed.
    EXPECT_EQ(interrupted.how(), CutShortBy::kInterruption);
  }
}

// What a run cut short threw: how the interruption ended it.
CutShortBy how_cut_short(std::future<void>& run) {
  try {
    run.get();
  } catch (const InterruptedRun& interrupted) {
    return interrupted.how();
  }
  ADD_FAILURE() << "the run was not cut short once started";
  return CutShortBy::kInterruption;
}

TEST_F(InterruptTest, ASecondSignalKillsWhatIgnoresTheFirst) {
  InterruptWatch watch(kForever);
  auto run = start("trap '' INT TERM; echo $$ > " + path("pids") + "; sleep 30");
  const pid_t tool = await_pids("pids").front();
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  while (!watch.interrupted())
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
  EXPECT_EQ(how_cut_short(run), CutShortBy::kKill);
  EXPECT_TRUE(gone(tool));
  // The first one decides how the suite ends.
  EXPECT_EQ(watch.from_outside(), Interruption::kTerminate);
}

TEST_F(InterruptTest, WhatOutlastsTheGracePeriodIsKilled) {
  InterruptWatch watch(50ms);
  auto run = start("trap '' TERM; echo $$ > " + path("pids") + "; sleep 30");
  const pid_t tool = await_pids("pids").front();
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  EXPECT_EQ(how_cut_short(run), CutShortBy::kKill);
  EXPECT_TRUE(gone(tool));
}

TEST_F(InterruptTest, OutputHeldByAProcessThatLeftTheGroupIsNotWaitedFor) {
  InterruptWatch watch(50ms);
  // setsid puts the sleeper in a session and group of its own, out of the
  // run's reach, holding the run's output open.
  auto run = start("setsid sh -c 'echo $$ > " + path("pids") + "; exec sleep 60' & exec sleep 30");
  const pid_t escaped = await_pids("pids").front();
  watch.interrupt(Interruption::kTerminate);
  EXPECT_THROW(run.get(), Interrupted);
  EXPECT_FALSE(gone(escaped));
  ::kill(escaped, SIGKILL);
}

TEST_F(InterruptTest, AnInterruptionFromWithinEndsTheRunsButIsNoSignal) {
  InterruptWatch watch(kForever);
  auto run = start("echo $$ > " + path("pids") + "; exec sleep 30");
  const pid_t tool = await_pids("pids").front();
  watch.interrupt(Interruption::kOutputLost);
  EXPECT_THROW(run.get(), Interrupted);
  EXPECT_TRUE(gone(tool));
  EXPECT_TRUE(watch.interrupted());
  EXPECT_EQ(watch.from_outside(), std::nullopt);
}

TEST_F(InterruptTest, ARunThatEndsBeforeAnInterruptionKeepsItsResult) {
  InterruptWatch watch(kForever);
  EXPECT_EQ(run_process({"sh", {"-c", "echo done; exit 4"}, {}}).exit_code, 4);
  watch.interrupt(Interruption::kTerminate);
  EXPECT_THROW(run_process({"true", {}, {}}), Interrupted);
}

// Records what the runs on its thread leave unsettled.
struct UnsettledRuns final : ThreadListener {
  int told = 0;
  void run_unsettled(std::chrono::steady_clock::time_point) override { ++told; }
};

TEST_F(InterruptTest, ARunEndsSettledSinceOnlyTheSuitePassesSignalsOn) {
  // Whatever status the tool ends with, ended by a signal or not: no signal
  // reaches it but through the suite, which has marked the run by then.
  InterruptWatch watch(kForever);
  UnsettledRuns unsettled;
  const ListenOnThisThread listening(unsettled);
  for (const char* script : {"exit 0", "exit 3", "kill -INT $$"})
    run_process({"sh", {"-c", script}, {}});
  EXPECT_EQ(unsettled.told, 0);
}

}  // namespace
}  // namespace platform
