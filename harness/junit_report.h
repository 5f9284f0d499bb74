// The run's results as a JUnit XML document in the Ant schema (JUnit.xsd),
// which CI systems import:
//
//   <testsuites>
//     <testsuite name="golden_kiv" package="golden_kiv" id="0" tests="2"
//                failures="1" errors="0" time="..." timestamp="..." hostname="...">
//       <properties/>
//       <testcase name="golden_a" classname="golden_kiv" time="0.010000000"/>
//       <testcase name="golden_b" classname="golden_kiv" time="...">
//         <failure type="failure" message="first line">whole message</failure>
//       </testcase>
//       <system-out/>
//       <system-err/>
//     </testsuite>
//   </testsuites>
//
// An interrupted case has an <error type="interrupted"> instead, and counts
// among the errors; a selected case that an interruption kept from starting
// has <skipped/>, so that the file still holds every selected case. The timestamp is the run's
// start in UTC, without a zone, as the schema wants it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/runner.h"

namespace harness {

struct JunitRun {
  std::span<const CaseResult> results;
  std::chrono::system_clock::time_point started;
  std::chrono::nanoseconds elapsed{};
  // The schema's default when the host's name cannot be found is localhost.
  std::string_view hostname = "localhost";
  std::optional<std::uint64_t> shuffle_seed;
  // Selected cases that never started, in the order they would have.
  std::span<const std::string_view> not_started;
};

// Writes the document to `out` as it goes, the failure messages escaped as
// they render.
void write_junit_xml(std::ostream& out, const JunitRun& run);
// The same document as one string; for tests and small runs.
std::string junit_xml(const JunitRun& run);

// Before the path in a line of <system-err> for a home that could not be
// removed: "golden_a: home not removed: /tmp/.tmpAb12Cd".
inline constexpr std::string_view kLeftoverHome = "home not removed: ";

// The message of an interrupted case's error element.
inline constexpr std::string_view kInterruptedMessage =
    "the run was interrupted while this case ran";

}  // namespace harness
