#include "harness/junit_report.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace harness {
namespace {

using namespace std::chrono_literals;

TEST(JunitXml, InterruptedCasesAreErrorsAndTheStartIsAUtcTimestamp) {
  std::vector<CaseResult> results = {
      {"golden_a", CaseOutcome::kPassed, "", 10ms, {}},
      {"golden_b", CaseOutcome::kInterrupted, "", 1500ms, {}},
  };
  // 2001-09-09T01:46:40 UTC.
  std::chrono::system_clock::time_point started{std::chrono::seconds(1'000'000'000)};
  std::string xml = junit_xml({.results = results,
                               .started = started,
                               .elapsed = 2s,
                               .hostname = "",
                               .shuffle_seed = 9,
                               .not_started = {}});
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<testsuites>\n"
            "  <testsuite name=\"golden_kiv\" package=\"golden_kiv\" id=\"0\" tests=\"2\" "
            "failures=\"0\" errors=\"1\" time=\"2.000000000\" timestamp=\"2001-09-09T01:46:40\" "
            "hostname=\"localhost\">\n"
            "    <properties>\n"
            "      <property name=\"shuffle_seed\" value=\"9\"/>\n"
            "    </properties>\n"
            "    <testcase name=\"golden_a\" classname=\"golden_kiv\" time=\"0.010000000\"/>\n"
            "    <testcase name=\"golden_b\" classname=\"golden_kiv\" time=\"1.500000000\">\n"
            "      <error type=\"interrupted\" message=\"the run was interrupted while this case "
            "ran\"/>\n"
            "    </testcase>\n"
            "    <system-out/>\n"
            "    <system-err/>\n"
            "  </testsuite>\n"
            "</testsuites>\n");
}

TEST(JunitXml, CasesAnInterruptionKeptFromStartingAreSkipped) {
  std::vector<CaseResult> results = {{"golden_a", CaseOutcome::kInterrupted, "", 1s, {}}};
  const std::vector<std::string_view> not_started = {"golden_b", "golden_c"};
  std::string xml = junit_xml({.results = results,
                               .started = {},
                               .elapsed = 1s,
                               .hostname = "",
                               .shuffle_seed = std::nullopt,
                               .not_started = not_started});
  EXPECT_NE(xml.find(" tests=\"3\" failures=\"0\" errors=\"1\" skipped=\"2\" "), std::string::npos)
      << xml;
  for (const auto name : not_started) {
    EXPECT_NE(xml.find("<testcase name=\"" + std::string(name) +
                       "\" classname=\"golden_kiv\" time=\"0.000000000\">\n      <skipped/>\n"
                       "    </testcase>\n"),
              std::string::npos)
        << xml;
  }
}

}  // namespace
}  // namespace harness
