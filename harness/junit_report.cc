#include "harness/junit_report.h"
#include <ostream>
#include <sstream>
#include <string_view>

#include "harness/duration.h"
#include "harness/escape.h"
#include "harness/reporter.h"

namespace harness {

namespace {

std::string two_digits(long long value) {
  std::string text = std::to_string(value);
  return value < 10 ? "0" + text : text;
}

// YYYY-MM-DDTHH:MM:SS in UTC.
std::string timestamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  auto seconds = floor<std::chrono::seconds>(time);
  auto day = floor<days>(seconds);
  year_month_day date(day);
  hh_mm_ss clock(seconds - day);
  std::string year = std::to_string(static_cast<int>(date.year()));
  year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
  return year + "-" + two_digits(static_cast<unsigned>(date.month())) + "-" +
         two_digits(static_cast<unsigned>(date.day())) + "T" + two_digits(clock.hours().count()) +
         ":" + two_digits(clock.minutes().count()) + ":" + two_digits(clock.seconds().count());
}

std::string attribute(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + xml_text(value, true) + "\"";
}

// The failure element, its message attribute the message's first line. The
// message is escaped as it renders, since it may carry a whole output.
void write_failure(std::ostream& out, const Message& message) {
  out << ">\n      <failure" << attribute("type", "failure") << " message=\"";
  write_xml_text(out, message, true, true);
  out << "\">";
  write_xml_text(out, message);
  out << "</failure>\n    </testcase>\n";
}

// The suite's <system-err>: a line for each home that could not be removed,
// since the schema gives a testcase no text of its own beside a failure.
std::string system_err(std::span<const CaseResult> results) {
  std::string lines;
  for (const CaseResult& result : results) {
    for (const std::string& path : result.leftover_homes)
      lines += std::string(result.name) + ": " + std::string(kLeftoverHome) + path + "\n";
  }
  return lines.empty() ? "    <system-err/>\n"
                       : "    <system-err>" + xml_text(lines) + "</system-err>\n";
}

}  // namespace

void write_junit_xml(std::ostream& out, const JunitRun& run) {
  const OutcomeCounts counts = count_outcomes(run.results);
  std::string hostname = run.hostname.empty() ? "localhost" : std::string(run.hostname);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
  out << "  <testsuite" + attribute("name", "golden_kiv") + attribute("package", "golden_kiv") +
             attribute("id", "0") +
             attribute("tests", std::to_string(run.results.size() + run.not_started.size())) +
             attribute("failures", std::to_string(counts.failed)) +
             attribute("errors", std::to_string(counts.interrupted)) +
             (run.not_started.empty()
                  ? ""
                  : attribute("skipped", std::to_string(run.not_started.size()))) +
             attribute("time", format_seconds(run.elapsed)) +
             attribute("timestamp", timestamp(run.started)) + attribute("hostname", hostname) +
             ">\n";
  if (run.shuffle_seed) {
    out << "    <properties>\n      <property" + attribute("name", "shuffle_seed") +
               attribute("value", std::to_string(*run.shuffle_seed)) + "/>\n    </properties>\n";
  } else {
    out << "    <properties/>\n";
  }
  for (const CaseResult& result : run.results) {
    out << "    <testcase" + attribute("name", result.name) + attribute("classname", "golden_kiv") +
               attribute("time", format_seconds(result.duration));
    switch (result.outcome) {
      case CaseOutcome::kPassed: out << "/>\n"; break;
      case CaseOutcome::kFailed: write_failure(out, result.message); break;
      case CaseOutcome::kInterrupted:
        out << ">\n      <error" + attribute("type", "interrupted") +
                   attribute("message", kInterruptedMessage) + "/>\n    </testcase>\n";
        break;
    }
  }
  for (std::string_view name : run.not_started) {
    out << "    <testcase" + attribute("name", name) + attribute("classname", "golden_kiv") +
               attribute("time", format_seconds({})) + ">\n      <skipped/>\n    </testcase>\n";
  }
  out << "    <system-out/>\n" + system_err(run.results) + "  </testsuite>\n</testsuites>\n";
}

std::string junit_xml(const JunitRun& run) {
  std::ostringstream xml;
  write_junit_xml(xml, run);
  return xml.str();
}

}  // namespace harness
