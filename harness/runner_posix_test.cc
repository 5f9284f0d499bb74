// The runner with real child processes, which need a POSIX shell.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harness/runner.h"
#include "platform/process.h"

namespace harness {
namespace {

using namespace std::chrono_literals;

// Called on the runner's own thread only; a call from a case's thread would
// show as a data race under TSan.
struct HeldRecorder : RunObserver {
  std::vector<std::string> held;
  std::thread::id runner = std::this_thread::get_id();
  bool other_thread = false;

  void case_started(std::string_view) override { check(); }
  void case_finished(const CaseResult&) override { check(); }
  void case_slow(std::string_view, const RunningCommand* = nullptr) override { check(); }
  void case_output_held(std::string_view name, std::string_view command,
                        std::chrono::nanoseconds waited) override {
    check();
    held.push_back(
        std::string(name) + " | " + std::string(command) + " | " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
  }
  void check() { other_thread |= std::this_thread::get_id() != runner; }
};

TEST(RunCases, OutputHeldOpenAfterACommandEndedIsNamedForItsCase) {
  const std::vector<Case> cases = {
      {"lingering",
       [] {
         // The subshell keeps the output open after sh has exited.
         platform::run_process({"sh", {"-c", "(sleep 0.5) & exit 0"}, {}});
       }},
      {"closing",
       [] {
         platform::run_process({"sh", {"-c", "sleep 0.3"}, {}});
       }},
  };
  HeldRecorder recorder;
  // With a shorter wait than the entry's.
  const auto results = run_cases(cases, {.threads = 2, .held_output_delay = 50ms}, recorder);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].outcome, CaseOutcome::kPassed);
  EXPECT_EQ(recorder.held,
            std::vector<std::string>{"lingering | sh -c '(sleep 0.5) & exit 0' | 50"});
  EXPECT_FALSE(recorder.other_thread);
}

}  // namespace
}  // namespace harness
