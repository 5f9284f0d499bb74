// The run's results as a JUnit XML document in the form Ant's own task
// writes, valid against Ant's schema (JUnit.xsd), whose root is the suite
// itself, as the importers CI systems use (Ant's junitreport among them)
// expect:
//
//   <testsuite name="golden_kiv" tests="3" failures="1" errors="0" skipped="1"
//              time="..." timestamp="..." hostname="...">
//     <properties>
//       <property name="tool" value="/root/target/debug/kiv"/>
//     </properties>
//     <testcase name="golden_a" classname="golden_kiv" time="0.010000000"/>
//     <testcase name="golden_b" classname="golden_kiv" time="...">
//       <failure type="failure" message="first line">whole message, then the records</failure>
//     </testcase>
//     <testcase name="golden_c" classname="golden_kiv" time="0.000000000">
//       <skipped message="not run: the run was interrupted"/>
//     </testcase>
//     <system-out/>
//     <system-err/>
//   </testsuite>
//
// An interrupted case has an <error type="interrupted"> instead, holding its
// records, and counts among the errors; a selected case that never started
// has <skipped>, so that the file holds every selected case. skipped is
// always written, so that an importer takes the counts as they are. The
// timestamp is the run's start in UTC, without a zone, as the schema wants
// it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/reporter.h"

namespace harness {

using RunProperties = std::vector<std::pair<std::string, std::string>>;

struct JunitRun {
  const RunEnd& run;
  std::chrono::system_clock::time_point started = {};
  // The schema's default when the host's name cannot be found is localhost.
  std::string_view hostname = "localhost";
  // The suite's name and every case's classname.
  std::string_view suite_name = "golden_kiv";
  // Identify the run, in this order.
  std::span<const std::pair<std::string, std::string>> properties = {};
};

// Writes the document to `out` as it goes, the failure messages escaped as
// they render.
void write_junit_xml(std::ostream& out, const JunitRun& run);
// The same document as one string; for tests and small runs.
std::string junit_xml(const JunitRun& run);

// What the document holds beyond the run's results, as JunitRun names it.
struct JunitDetails {
  std::chrono::system_clock::time_point started = {};
  std::string hostname = {};
  std::string suite_name = "golden_kiv";
  RunProperties properties = {};
};

// The document as a report of the run: as libtest's JUnit formatter does, it
// writes nothing while the cases run, since the document opens with the
// run's totals, and keeps what it needs until the run ends. Then it hands
// `write` the rendering of the whole document, for it to render into the
// stream of its choice (standard output, or a file put in place whole).
// When the document takes standard output, it must stand alone there, so
// what the text report writes around its summary (summary_lines.h) goes to
// `err`, standard error, after it; a file beside another report has no
// such stream.
class JunitReport final : public Reporter {
 public:
  using Render = std::function<void(std::ostream&)>;
  using Write = std::function<void(const Render& render)>;

  JunitReport(Write write, JunitDetails details, std::ostream* err = nullptr);

  void begin(std::size_t, std::optional<std::uint64_t>) override {}
  void case_started(std::string_view) override {}
  void case_finished(const CaseResult&) override {}
  void case_slow(std::string_view, const RunningCommand* = nullptr) override {}
  void case_output_held(std::string_view, std::string_view, std::chrono::nanoseconds) override {}
  void end(const RunEnd& run) override;

 private:
  Write write_;
  JunitDetails details_;
  std::ostream* err_;
};

// Before the path in a line of <system-err> for a home that could not be
// removed: "golden_a: home not removed: /tmp/.tmpAb12Cd".
inline constexpr std::string_view kLeftoverHome = "home not removed: ";

// The message of an interrupted case's error element.
inline constexpr std::string_view kInterruptedMessage =
    "the run was interrupted while this case ran";

}  // namespace harness
