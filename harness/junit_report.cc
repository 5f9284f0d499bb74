#include "harness/junit_report.h"

#include <string_view>

#include "harness/duration.h"
#include "harness/escape.h"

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

std::string first_line(std::string_view message) {
  return std::string(message.substr(0, message.find('\n')));
}

// The one place a case's text (its failure message, then the records of
// its tool runs) reaches the document, as an element's text.
void append_case_text(std::string& xml, const CaseResult& result) {
  append_xml_text(xml, result.message);
  if (!result.message.empty() && result.message.back() != '\n' && !result.runs.empty()) {
    xml += '\n';
  }
  append_xml_text(xml, tool_runs_text(result.name, result.runs));
}

}  // namespace

std::string junit_xml(const JunitRun& junit) {
  const RunEnd& run = junit.run;
  const OutcomeCounts counts = count_outcomes(run);
  const std::string hostname = junit.hostname.empty() ? "localhost" : std::string(junit.hostname);
  const std::string classname = attribute("classname", junit.suite_name);
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuite" + attribute("name", junit.suite_name) +
         attribute("tests", std::to_string(run.results.size() + run.not_run.size())) +
         attribute("failures", std::to_string(counts.failed)) +
         attribute("errors", std::to_string(counts.interrupted)) +
         attribute("skipped", std::to_string(counts.not_run)) +
         attribute("time", format_seconds(run.elapsed)) +
         attribute("timestamp", timestamp(junit.started)) + attribute("hostname", hostname) + ">\n";
  if (junit.properties.empty()) {
    xml += "  <properties/>\n";
  } else {
    xml += "  <properties>\n";
    for (const auto& [name, value] : junit.properties) {
      xml += "    <property" + attribute("name", name) + attribute("value", value) + "/>\n";
    }
    xml += "  </properties>\n";
  }
  for (const CaseResult& result : run.results) {
    xml += "  <testcase" + attribute("name", result.name) + classname +
           attribute("time", format_seconds(result.duration));
    switch (result.outcome) {
      case CaseOutcome::kPassed: xml += "/>\n"; break;
      case CaseOutcome::kFailed:
        xml += ">\n    <failure" + attribute("type", "failure") +
               attribute("message", first_line(result.message)) + ">";
        append_case_text(xml, result);
        xml += "</failure>\n  </testcase>\n";
        break;
      case CaseOutcome::kInterrupted:
        xml += ">\n    <error" + attribute("type", "interrupted") +
               attribute("message", kInterruptedMessage);
        if (result.runs.empty()) {
          xml += "/>\n  </testcase>\n";
        } else {
          xml += ">";
          append_case_text(xml, result);
          xml += "</error>\n  </testcase>\n";
        }
        break;
    }
  }
  const std::string skipped =
      "<skipped" + attribute("message", "not run: " + std::string(run.not_run_reason)) + "/>";
  for (std::string_view name : run.not_run) {
    xml += "  <testcase" + attribute("name", name) + classname +
           attribute("time", format_seconds({})) + ">\n    " + skipped + "\n  </testcase>\n";
  }
  xml += "  <system-out/>\n  <system-err/>\n</testsuite>\n";
  return xml;
}

}  // namespace harness
