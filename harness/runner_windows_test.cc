// The runner's verdicts against a real Ctrl-C, which on Windows reaches the
// tools and the suite at the same moment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harness/runner.h"
#include "platform/error.h"
#include "platform/interrupt.h"
#include "platform/process.h"
#include "platform/testing/ctrl_c_console-windows.h"
#include "platform/testing/probe_path-windows.h"

namespace harness {
namespace {

using namespace std::chrono_literals;

// A grace period that every child outlasts: on Windows an interruption tells
// a child nothing beyond what its console did, so what a test starts and
// does not end on the Ctrl-C ends by the kill.
constexpr auto kShortGrace = 50ms;

struct Quiet final : RunObserver {
  void case_started(std::string_view) override {}
  void case_finished(const CaseResult&) override {}
  void case_slow(std::string_view, const RunningCommand*) override {}
  void case_output_held(std::string_view, std::string_view, std::chrono::nanoseconds) override {}
};

class ConsoleCtrlC : public ::testing::Test {
 protected:
  void SetUp() override {
    if (console_.error() != 0) {
      GTEST_SKIP() << "no console of its own to press Ctrl-C in: " << console_.error();
    }
  }

  // How many cases whose tool ends on Ctrl-C with `status` were judged
  // otherwise than interrupted, in `rounds` of a Ctrl-C to several at once.
  // A round in which a tool could not even start (wine, loaded, has been
  // seen to fail a start with "Internal error", os error 1359) says nothing
  // of verdicts: it is run again, a few times at most.
  int misreports(const std::string& status, int rounds) {
    constexpr int kAtOnce = 6;
    constexpr int kVoidRoundsAllowed = 3;
    const platform::test::ReadyEvents ready(kAtOnce);
    std::vector<std::string> names;
    for (int i = 0; i < kAtOnce; ++i)
      names.push_back("ctrl_c_" + std::to_string(i));
    int wrong = 0;
    int void_rounds = 0;
    for (int round = 0; round < rounds; ++round) {
      platform::InterruptWatch watch(kShortGrace);
      std::atomic<int> not_started = 0;
      std::vector<Case> cases;
      for (int i = 0; i < kAtOnce; ++i) {
        cases.push_back({names[static_cast<std::size_t>(i)], [&, i] {
                           try {
                             platform::run_process({platform::test::child_probe_path(),
                                                    {"on-ctrl-c", status, ready.name(i)},
                                                    {}});
                           } catch (const platform::Error&) {
                             ++not_started;
                             throw;
                           }
                         }});
      }
      Quiet quiet;
      auto run = std::async(std::launch::async, [&] {
        return run_cases(cases,
                         {.threads = kAtOnce, .stop_starting = [&] { return watch.interrupted(); }},
                         quiet);
      });
      const bool all_ready = ready.all_set(30s);
      EXPECT_TRUE(console_.press_ctrl_c());
      const std::vector<CaseResult> results = run.get();
      EXPECT_EQ(results.size(), cases.size());
      // The watch outlives the event, or the console's default handling
      // would end the test.
      for (int wait = 0; wait < 1000 && !watch.interrupted(); ++wait)
        std::this_thread::sleep_for(10ms);
      EXPECT_EQ(watch.from_outside(), platform::Interruption::kInterrupt);
      if (not_started > 0) {
        ready.reset();
        std::cerr << "round " << round << ": " << not_started
                  << " tool(s) could not start; the round is run again\n";
        if (++void_rounds > kVoidRoundsAllowed) {
          ADD_FAILURE() << "tools could not start in " << void_rounds << " rounds";
          return wrong;
        }
        --round;
        continue;
      }
      EXPECT_TRUE(all_ready);
      for (const CaseResult& result : results) {
        if (result.outcome == CaseOutcome::kInterrupted) continue;
        ++wrong;
        ADD_FAILURE() << "round " << round << ": " << result.name << " "
                      << (result.outcome == CaseOutcome::kPassed ? "passed" : "failed: ")
                      << result.message;
      }
    }
    return wrong;
  }

  const platform::test::CtrlCConsole console_;
};

TEST_F(ConsoleCtrlC, ACaseWhoseToolEndsOnItIsInterruptedEveryTime) {
  // As the default handling ends it (0xC000013A on Windows, 0 under wine),
  // by a handler that exits with that status, and by one that exits with 0.
  // The runs return their results; the verdicts are what must not.
  for (const char* status : {"default", "C000013A", "0"})
    EXPECT_EQ(misreports(status, 8), 0) << status;
}

}  // namespace
}  // namespace harness
