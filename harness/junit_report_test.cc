/*
 * Checks the JUnit document that junit_xml renders against exact text. The tests cover the root's
 * counts and attributes, property escaping, the empty-hostname fallback, error and skipped
 * children, a failure's message and body, and how a name in a home's listing is escaped to stay on
 * one line. Each test builds its RunEnd from local values that outlive the render.
 */
#include "harness/junit_report.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace harness {
namespace {

using namespace std::chrono_literals;

TEST(JunitXml, RootIsTheSuiteAndInterruptedCasesAreErrors) {
  std::vector<CaseResult> results = {
      {"golden_a", CaseOutcome::kPassed, "", 10ms, {}},
      {"golden_b", CaseOutcome::kInterrupted, "", 1500ms, {}},
  };
  const RunProperties properties = {{"tool", "/opt/kiv \"x\""}, {"shuffle_seed", "9"}};
  // 2001-09-09T01:46:40 UTC.
  std::chrono::system_clock::time_point started{std::chrono::seconds(1'000'000'000)};
  const RunEnd run{.results = results, .elapsed = 2s};
  // An empty hostname becomes localhost, and the quotes in the tool's path come back as &quot;
  // inside the value.
  std::string xml = junit_xml({.run = run,
                               .started = started,
                               .hostname = "",
                               .suite_name = "kiv-linux",
                               .properties = properties});
  // The interrupted case has no message or records, so its error element closes at once; errors is
  // 1 while failures stays 0.
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<testsuite name=\"kiv-linux\" tests=\"2\" failures=\"0\" errors=\"1\" skipped=\"0\" "
            "time=\"2.000000000\" timestamp=\"2001-09-09T01:46:40\" hostname=\"localhost\">\n"
            "  <properties>\n"
            "    <property name=\"tool\" value=\"/opt/kiv &quot;x&quot;\"/>\n"
            "    <property name=\"shuffle_seed\" value=\"9\"/>\n"
            "  </properties>\n"
            "  <testcase name=\"golden_a\" classname=\"kiv-linux\" time=\"0.010000000\"/>\n"
            "  <testcase name=\"golden_b\" classname=\"kiv-linux\" time=\"1.500000000\">\n"
            "    <error type=\"interrupted\" message=\"the run was interrupted while this case "
            "ran\"/>\n"
            "  </testcase>\n"
            "  <system-out/>\n"
            "  <system-err/>\n"
            "</testsuite>\n");
}

TEST(JunitXml, CasesNotRunAreSkippedWithTheReason) {
  std::vector<CaseResult> results = {{"golden_a", CaseOutcome::kInterrupted, "", 1s}};
  const std::vector<std::string_view> not_run = {"golden_b", "golden_c"};
  const RunEnd run{.results = results,
                   .not_run = not_run,
                   .not_run_reason = "the run was interrupted",
                   .elapsed = 1s};
  // With no properties given, the element is written empty, and a start at the epoch only sets the
  // timestamp.
  std::string xml = junit_xml({.run = run, .started = {}});
  // One interrupted result and two cases not run give tests 3, errors 1 and skipped 2.
  EXPECT_NE(xml.find(" tests=\"3\" failures=\"0\" errors=\"1\" skipped=\"2\" "), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<properties/>"), std::string::npos);
  for (const auto name : not_run) {
    EXPECT_NE(xml.find("<testcase name=\"" + std::string(name) +
                       "\" classname=\"golden_kiv\" time=\"0.000000000\">\n"
                       "    <skipped message=\"not run: the run was interrupted\"/>\n"
                       "  </testcase>\n"),
              std::string::npos)
        << xml;
  }
}

TEST(JunitXml, FailureTextIsTheMessageThenTheRecords) {
  CaseResult result{"golden_a", CaseOutcome::kFailed, "first\nsecond", 0ms};
  result.runs = {{.command = "kiv setup", .home = "/h", .exit_code = 3, .err = excerpt_of("oops")}};
  // A span over the single local result, which must outlive the render.
  const RunEnd run{.results = {&result, 1}};
  std::string xml = junit_xml({.run = run, .started = {}});
  // The message attribute holds only "first". The body is the whole message, a blank line, then
  // the record, ending with the note that stderr had no final line feed.
  EXPECT_NE(xml.find("<failure type=\"failure\" message=\"first\">first\nsecond\n\n"
                     "== golden_a: tool run 1 ==\ncommand: kiv setup\nhome: /h\nstdin: closed\n"
                     "exit code: 3\n-- stdout: empty --\n-- stderr: 4 bytes --\n| oops\n"
                     "\\ no line feed at the end\n"
                     "</failure>"),
            std::string::npos)
      << xml;
}

// A line break in a file name would split the listing's line in every reader:
// as a reference too, since a parser hands it back raw.
TEST(JunitXml, ANameInAHomesListingStaysOnItsLine) {
  CaseResult result{"golden_a", CaseOutcome::kFailed, "boom", 0ms};
  // The name holds a line feed, a carriage return, markup characters and a literal backslash
  // sequence. In the listing the first two become \x0a and \x0d, and < and > become entities. The
  // backslash is doubled, so the literal \x0a cannot pass for an escaped line feed.
  result.homes = {
      {.home = "/tmp/.tmpAb12Cd",
       .entries = {{.path = "a\n\r<b>\\x0a", .kind = HomeEntry::Kind::kFile, .size = 5}},
       .total = 1}};
  const RunEnd run{.results = {&result, 1}};
  const std::string xml = junit_xml({.run = run, .started = {}});
  EXPECT_NE(xml.find("held 1 entry when the case ended:\n"
                     "  file  a\\x0a\\x0d&lt;b&gt;\\\\x0a (5 bytes)\n</failure>"),
            std::string::npos)
      << xml;
}

}  // namespace
}  // namespace harness
