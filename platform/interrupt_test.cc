#include "platform/interrupt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Past any test's time: a wait that lasts it shows as the test's time-out.
constexpr auto kForever = std::chrono::hours(1);

TEST(AwaitInterruption, WithoutAWatchNoneCanComeAndItAnswersAtOnce) {
  EXPECT_FALSE(await_interruption(Clock::now() + kForever));
}

TEST(AwaitInterruption, WaitsTillItsTimeForOneThatDoesNotCome) {
  InterruptWatch watch;
  const Clock::time_point until = Clock::now() + 50ms;
  EXPECT_FALSE(await_interruption(until));
  EXPECT_GE(Clock::now(), until);
}

TEST(AwaitInterruption, WakesWhenOneComesAndKnowsWhenItCame) {
  InterruptWatch watch;
  auto waiting =
      std::async(std::launch::async, [] { return await_interruption(Clock::now() + kForever); });
  const Clock::time_point before = Clock::now();
  watch.interrupt(Interruption::kOutputLost);
  const Clock::time_point after = Clock::now();
  EXPECT_TRUE(waiting.get());
  EXPECT_TRUE(await_interruption(Clock::now() + kForever));
  EXPECT_TRUE(await_interruption(after));
  // A verdict open until before it came stands, however late it is asked.
  EXPECT_FALSE(await_interruption(before - 1ns));
  EXPECT_FALSE(await_interruption(Clock::time_point{}));
}

TEST(AwaitInterruption, TheWatchsEndEndsTheWait) {
  std::optional<InterruptWatch> watch(std::in_place);
  auto waiting =
      std::async(std::launch::async, [] { return await_interruption(Clock::now() + kForever); });
  watch.reset();
  EXPECT_FALSE(waiting.get());
  // A later watch starts afresh.
  watch.emplace();
  EXPECT_FALSE(await_interruption(Clock::now() + 10ms));
}

}  // namespace
}  // namespace platform
