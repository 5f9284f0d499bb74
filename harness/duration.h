// How the report writes lengths of time. Both forms are built from integers
// so that the text does not depend on the locale or on floating-point
// rounding.
#pragma once

#include <chrono>
#include <string>

namespace harness {

// A measured time in seconds with two decimals, rounded to the nearest
// hundredth: "0.01s", "61.50s".
std::string format_elapsed(std::chrono::nanoseconds elapsed);

// A threshold in seconds with no more digits than it needs: 60 s gives "60",
// 50 ms gives "0.05", 1500 ms gives "1.5". Below a millisecond it is rounded
// to the nearest one.
std::string format_threshold(std::chrono::nanoseconds threshold);

// A measured time as --report-time shows it, libtest's form: seconds with
// three decimals, rounded to the nearest millisecond: "0.030s".
std::string format_report_time(std::chrono::nanoseconds elapsed);

// A time in seconds with all nine decimals, for the reports machines read
// (JSON, JUnit): "0.012345678", "61.500000000". A negative time gives 0.
std::string format_seconds(std::chrono::nanoseconds elapsed);

}  // namespace harness
