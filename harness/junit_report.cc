/*
 * Renders a RunEnd as one JUnit testsuite document, writing straight to a stream so that a large
 * failure message is never copied whole. The counts come from count_outcomes. Each result becomes
 * a testcase with a failure or error child as its outcome needs, and each case not run becomes a
 * skipped testcase, so tests is results plus cases not run. JunitReport keeps only its details
 * while the run goes; at end it renders through the Write callback and, given an error stream,
 * writes the summary lines there afterwards.
 */
#include "harness/junit_report.h"

#include <ostream>
#include <sstream>
#include <string_view>
#include <utility>

#include "harness/case_text.h"
#include "harness/duration.h"
#include "harness/escape.h"
#include "harness/summary_lines.h"

namespace harness {

namespace {

std::string two_digits(long long value) {
  std::string text = std::to_string(value);
  // Only single digits need padding: 7 becomes "07", while 12 stays "12".
  return value < 10 ? "0" + text : text;
}

// YYYY-MM-DDTHH:MM:SS in UTC.
std::string timestamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // Whole seconds are split into days since the epoch and the time within that day. For
  // 1'000'000'000 s that is day 11574 with 6400 s left, which hh_mm_ss reads as 01:46:40.
  auto seconds = floor<std::chrono::seconds>(time);
  auto day = floor<days>(seconds);
  year_month_day date(day);
  hh_mm_ss clock(seconds - day);
  std::string year = std::to_string(static_cast<int>(date.year()));
  // Years below 1000 are padded to four digits, so year 987 would read 0987.
  year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
  return year + "-" + two_digits(static_cast<unsigned>(date.month())) + "-" +
         two_digits(static_cast<unsigned>(date.day())) + "T" + two_digits(clock.hours().count()) +
         ":" + two_digits(clock.minutes().count()) + ":" + two_digits(clock.seconds().count());
}

std::string attribute(std::string_view name, std::string_view value) {
  // The leading space lets attributes be concatenated straight after an element's name. The value
  // is escaped for use inside double quotes, so a " becomes &quot;.
  return " " + std::string(name) + "=\"" + xml_text(value, true) + "\"";
}

// The suite's <system-err>: a line for each home that could not be removed,
// since the schema gives a testcase no text of its own beside a failure.
std::string system_err(std::span<const CaseResult> results) {
  std::string lines;
  for (const CaseResult& result : results) {
    for (const std::string& path : result.leftover_homes)
      lines += std::string(result.name) + ": " + std::string(kLeftoverHome) + path + "\n";
  }
  // Each line reads "name: home not removed: path". With no leftover homes the element is still
  // written, empty, so the document always ends with both system-out and system-err.
  return lines.empty() ? "  <system-err/>\n"
                       : "  <system-err>" + xml_text(lines) + "</system-err>\n";
}

// The one place a case's text reaches the document, as an element's text.
// The message is escaped as it renders, since it may carry a whole output.
constexpr CaseTextForm kJunitText = {.message_ends_line = false};

void write_case_text(std::ostream& out, const CaseResult& result) {
  // The message streams through write_xml_text and plain text goes through xml_text. Names go
  // through xml_line_text, which keeps a name's line breaks from splitting its listing line.
  harness::write_case_text(
      result, kJunitText, [&out](const Message& message) { write_xml_text(out, message); },
      [&out](std::string_view text) { out << xml_text(text); },
      [&out](std::string_view name) { out << xml_line_text(name); });
}

}  // namespace

void write_junit_xml(std::ostream& out, const JunitRun& junit) {
  const RunEnd& run = junit.run;
  const OutcomeCounts counts = count_outcomes(run);
  // An empty hostname falls back to localhost. The classname attribute is built once and shared by
  // every testcase.
  const std::string hostname = junit.hostname.empty() ? "localhost" : std::string(junit.hostname);
  const std::string classname = attribute("classname", junit.suite_name);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // tests counts the cases not run as well, and skipped is always written, even when it is 0.
  out << "<testsuite" + attribute("name", junit.suite_name) +
             attribute("tests", std::to_string(run.results.size() + run.not_run.size())) +
             attribute("failures", std::to_string(counts.failed)) +
             attribute("errors", std::to_string(counts.interrupted)) +
             attribute("skipped", std::to_string(counts.not_run)) +
             attribute("time", format_seconds(run.elapsed)) +
             attribute("timestamp", timestamp(junit.started)) + attribute("hostname", hostname) +
             ">\n";
  if (junit.properties.empty()) {
    out << "  <properties/>\n";
  } else {
    out << "  <properties>\n";
    for (const auto& [name, value] : junit.properties) {
      out << "    <property" + attribute("name", name) + attribute("value", value) + "/>\n";
    }
    out << "  </properties>\n";
  }
  for (const CaseResult& result : run.results) {
    out << "  <testcase" + attribute("name", result.name) + classname +
               attribute("time", format_seconds(result.duration));
    switch (result.outcome) {
      case CaseOutcome::kPassed: out << "/>\n"; break;
      case CaseOutcome::kFailed:
        out << ">\n    <failure" << attribute("type", "failure") << " message=\"";
        // The attribute holds only the message's first line, as the tests show for
        // "first\nsecond"; the whole message goes in the element's text.
        write_xml_text(out, result.message, true, true);
        out << "\">";
        write_case_text(out, result);
        out << "</failure>\n  </testcase>\n";
        break;
      case CaseOutcome::kInterrupted:
        out << ">\n    <error" + attribute("type", "interrupted") +
                   attribute("message", kInterruptedMessage);
        // An interrupted case with nothing to show closes its error element at once. has_case_text
        // takes the same form as write_case_text, so both agree on whether there is text.
        if (!has_case_text(result, kJunitText)) {
          out << "/>\n  </testcase>\n";
        } else {
          out << ">";
          write_case_text(out, result);
          out << "</error>\n  </testcase>\n";
        }
        break;
    }
  }
  // Built once, since every case not run carries the same reason and a zero time.
  const std::string skipped = "<skipped" + attribute("message", run.not_run_message()) + "/>";
  for (std::string_view name : run.not_run) {
    out << "  <testcase" + attribute("name", name) + classname +
               attribute("time", format_seconds({})) + ">\n    " + skipped + "\n  </testcase>\n";
  }
  out << "  <system-out/>\n" + system_err(run.results) + "</testsuite>\n";
}

JunitReport::JunitReport(Write write, JunitDetails details, std::ostream* err)
    : write_(std::move(write)), details_(std::move(details)), err_(err) {}

void JunitReport::end(const RunEnd& run) {
  // The JunitRun views point into details_, which lives as long as the report, so they stay valid
  // for the whole render.
  const JunitRun junit{.run = run,
                       .started = details_.started,
                       .hostname = details_.hostname,
                       .suite_name = details_.suite_name,
                       .properties = details_.properties};
  // Written as it renders, so that no copy of the document is made: a
  // failure message may carry a whole output.
  write_([&junit](std::ostream& out) { write_junit_xml(out, junit); });
  // The summary lines go to err only after the document is written, so a document on standard
  // output stands alone.
  if (err_ != nullptr) {
    write_before_summary(*err_, run);
    write_after_summary(*err_, run);
  }
}

std::string junit_xml(const JunitRun& run) {
  std::ostringstream xml;
  write_junit_xml(xml, run);
  return xml.str();
}

}  // namespace harness
