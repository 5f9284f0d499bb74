/*
 * Turns nanosecond durations into decimal-second text using only integer arithmetic. The helper
 * seconds_text scales the time to a chosen number of decimals, rounds half up and clamps negatives
 * to zero. Three formatters fix the decimals at two, three or nine. format_threshold instead
 * rounds to milliseconds and drops trailing zeros.
 */
#include "harness/duration.h"

namespace harness {

namespace {

// Seconds with `digits` decimals (at most nine), rounded to the nearest last
// digit; a negative time gives 0.
std::string seconds_text(std::chrono::nanoseconds elapsed, int digits) {
  long long unit = 1;
  for (int i = digits; i < 9; ++i)
    unit *= 10;
  const long long nanos = elapsed.count() < 0 ? 0 : elapsed.count();
  // Adding half a unit before dividing rounds half up: with two digits unit is 10^7, so 5'000'000
  // ns gives 1 hundredth.
  const long long units = (nanos + unit / 2) / unit;
  long long per_second = 1;
  for (int i = 0; i < digits; ++i)
    per_second *= 10;
  std::string fraction = std::to_string(units % per_second);
  // Leading zeros keep the fraction at `digits` wide: 5 hundredths reads "05", not "5".
  fraction.insert(0, static_cast<std::size_t>(digits) - fraction.size(), '0');
  return std::to_string(units / per_second) + "." + fraction;
}

}  // namespace

std::string format_elapsed(std::chrono::nanoseconds elapsed) {
  return seconds_text(elapsed, 2) + "s";
}

std::string format_report_time(std::chrono::nanoseconds elapsed) {
  return seconds_text(elapsed, 3) + "s";
}

std::string format_threshold(std::chrono::nanoseconds threshold) {
  // std::chrono::round goes to the nearest millisecond, with ties going to the even count.
  long long millis = std::chrono::round<std::chrono::milliseconds>(threshold).count();
  if (millis < 0) millis = 0;
  std::string text = std::to_string(millis / 1000);
  long long fraction = millis % 1000;
  if (fraction == 0) return text;
  std::string digits = std::to_string(fraction);
  digits.insert(0, 3 - digits.size(), '0');
  // Here fraction is nonzero, so at least one digit remains: 500 ms gives "500", trimmed to "5".
  digits.erase(digits.find_last_not_of('0') + 1);
  return text + "." + digits;
}

std::string format_seconds(std::chrono::nanoseconds elapsed) {
  return seconds_text(elapsed, 9);
}

}  // namespace harness
