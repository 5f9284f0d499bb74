/*
 * Table-driven tests check each formatter against a duration and its expected text. The rows sit
 * on rounding boundaries, where half a last digit rounds up and just below it rounds down. They
 * also cover carries into whole seconds and negative input clamped to zero.
 */
#include "harness/duration.h"

#include <gtest/gtest.h>

namespace harness {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(FormatElapsed, RoundsToHundredthsOfASecond) {
  struct Row {
    nanoseconds elapsed;
    const char* text;
  };
  // 4'999'999 ns stays at 0.00, while 5'000'000 ns is exactly half a hundredth and rounds up to
  // 0.01.
  const Row rows[] = {
      {nanoseconds(0), "0.00s"},
      {nanoseconds(4'999'999), "0.00s"},
      {nanoseconds(5'000'000), "0.01s"},
      {milliseconds(50), "0.05s"},
      {milliseconds(999), "1.00s"},
      {milliseconds(1234), "1.23s"},
      {seconds(61) + milliseconds(500), "61.50s"},
      {nanoseconds(-1), "0.00s"},
  };
  // The streamed nanosecond count names the row that failed.
  for (const Row& row : rows) {
    EXPECT_EQ(format_elapsed(row.elapsed), row.text) << row.elapsed.count() << " ns";
  }
}

TEST(FormatReportTime, RoundsToMillisecondsInLibtestsForm) {
  struct Row {
    nanoseconds elapsed;
    const char* text;
  };
  // 1999.6 ms rounds to 2000 thousandths, which carries into the seconds and gives "2.000s".
  const Row rows[] = {
      {nanoseconds(0), "0.000s"},
      {nanoseconds(499'999), "0.000s"},
      {nanoseconds(500'000), "0.001s"},
      {milliseconds(30), "0.030s"},
      {milliseconds(1999) + nanoseconds(600'000), "2.000s"},
      {seconds(61) + milliseconds(5), "61.005s"},
      {nanoseconds(-1), "0.000s"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(format_report_time(row.elapsed), row.text) << row.elapsed.count() << " ns";
  }
}

TEST(FormatThreshold, UsesNoMoreDigitsThanNeeded) {
  struct Row {
    nanoseconds threshold;
    const char* text;
  };
  // All thresholds here are whole milliseconds, so only the trimming of zeros decides the text,
  // and 7 ms keeps its leading zeros as "0.007".
  const Row rows[] = {
      {seconds(60), "60"},           {seconds(1), "1"},
      {milliseconds(50), "0.05"},    {milliseconds(1500), "1.5"},
      {milliseconds(2001), "2.001"}, {milliseconds(7), "0.007"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(format_threshold(row.threshold), row.text) << row.threshold.count() << " ns";
  }
}

}  // namespace
}  // namespace harness
