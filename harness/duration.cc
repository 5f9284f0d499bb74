#include "harness/duration.h"

namespace harness {

namespace {

std::string two_digits(long long value) {
  std::string text = std::to_string(value);
  return value < 10 ? "0" + text : text;
}

}  // namespace

std::string format_elapsed(std::chrono::nanoseconds elapsed) {
  constexpr long long kNanosPerHundredth = 10'000'000;
  long long nanos = elapsed.count() < 0 ? 0 : elapsed.count();
  long long hundredths = (nanos + kNanosPerHundredth / 2) / kNanosPerHundredth;
  return std::to_string(hundredths / 100) + "." + two_digits(hundredths % 100) + "s";
}

std::string format_report_time(std::chrono::nanoseconds elapsed) {
  constexpr long long kNanosPerMilli = 1'000'000;
  long long nanos = elapsed.count() < 0 ? 0 : elapsed.count();
  long long millis = (nanos + kNanosPerMilli / 2) / kNanosPerMilli;
  std::string fraction = std::to_string(millis % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return std::to_string(millis / 1000) + "." + fraction + "s";
}

std::string format_threshold(std::chrono::nanoseconds threshold) {
  long long millis = std::chrono::round<std::chrono::milliseconds>(threshold).count();
  if (millis < 0) millis = 0;
  std::string text = std::to_string(millis / 1000);
  long long fraction = millis % 1000;
  if (fraction == 0) return text;
  std::string digits = std::to_string(fraction);
  digits.insert(0, 3 - digits.size(), '0');
  digits.erase(digits.find_last_not_of('0') + 1);
  return text + "." + digits;
}

std::string format_seconds(std::chrono::nanoseconds elapsed) {
  constexpr long long kNanosPerSecond = 1'000'000'000;
  long long nanos = elapsed.count() < 0 ? 0 : elapsed.count();
  std::string fraction = std::to_string(nanos % kNanosPerSecond);
  fraction.insert(0, 9 - fraction.size(), '0');
  return std::to_string(nanos / kNanosPerSecond) + "." + fraction;
}

}  // namespace harness
