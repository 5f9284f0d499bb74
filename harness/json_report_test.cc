#include "harness/json_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace harness {
namespace {

using namespace std::chrono_literals;

TEST(JsonReport, NoticesAreTimeoutEventsAndFailuresCarryTheirTextInStdout) {
  std::ostringstream out;
  JsonReport report(out);
  report.case_slow("golden_a");
  report.case_output_held("golden_a", "kiv setup 'a b'", 5s);
  CaseResult failed{"golden_b", CaseOutcome::kFailed, "boom", 1s};
  failed.runs = {{.command = "kiv", .exit_code = 2, .err = excerpt_of("bad\n")}};
  report.case_finished(failed);
  report.case_finished({"golden_c", CaseOutcome::kInterrupted, "", 2s});
  report.case_finished({"golden_d", CaseOutcome::kPassed, "", 0s});
  EXPECT_EQ(
      out.str(),
      R"({"type":"test","event":"timeout","name":"golden_a"})"
      "\n"
      R"({"type":"test","event":"timeout","name":"golden_a","notice":"output_held","command":"kiv setup 'a b'","waited":5})"
      "\n"
      R"({"type":"test","name":"golden_b","event":"failed","exec_time":1.000000000,"stdout":"boom\n\n---- golden_b: tool run 1 ----\ncommand: kiv\nexit code: 2\n-- stdout: empty --\n-- stderr: 4 bytes --\nbad\n"})"
      "\n"
      R"({"type":"test","name":"golden_c","event":"failed","exec_time":2.000000000,"reason":"interrupted"})"
      "\n"
      R"({"type":"test","name":"golden_d","event":"ok","exec_time":0.000000000})"
      "\n");
}

TEST(JsonReport, TheSeedIsAStringAndTheCountsAddUpAsLibtestsDo) {
  std::ostringstream out;
  JsonReport report(out);
  report.begin(4, 14403302295650717577u);
  const std::vector<CaseResult> results = {{"a", CaseOutcome::kFailed, "x", 0s},
                                           {"b", CaseOutcome::kInterrupted, "", 0s}};
  const std::vector<std::string_view> not_run = {"c", "d"};
  report.end({.results = results,
              .not_run = not_run,
              .not_run_reason = "the run was interrupted",
              .filtered_out = 5,
              .elapsed = 1s});
  const std::string text = out.str();
  EXPECT_TRUE(text.starts_with(
      R"({"type":"suite","event":"started","test_count":4,"shuffle_seed":"14403302295650717577"})"
      "\n"))
      << text;
  EXPECT_TRUE(text.ends_with(
      R"({"type":"suite","event":"failed","passed":0,"failed":2,"ignored":2,"measured":0,"filtered_out":5,"exec_time":1.000000000,"interrupted":1,"not_run":2})"
      "\n"))
      << text;
  EXPECT_NE(
      text.find(
          R"({"type":"test","event":"started","name":"d"})"
          "\n"
          R"({"type":"test","name":"d","event":"ignored","message":"not run: the run was interrupted"})"),
      std::string::npos)
      << text;
}

// What --bless wrote and the re-run command ride on the last event, and
// the text beside a failure's message on its stdout, before the records.
TEST(JsonReport, BlessedFilesAndTheReRunCommandAreFieldsOfTheLastEvent) {
  std::ostringstream out;
  JsonReport report(out);
  CaseResult failed{"b", CaseOutcome::kFailed, "m", 0s};
  failed.beside_message = "golden file: g/b.exitcode\n";
  failed.golden_changes = {{"g/b.exitcode", "", false}};
  report.case_finished(failed);
  CaseResult passed{"a", CaseOutcome::kPassed, "", 0s};
  passed.golden_changes = {{"g/a.exitcode", "    -0\n    +2\n", true}};
  const std::vector<CaseResult> results = {passed, failed};
  report.end({.results = results, .blessing = true, .rerun = "./s --exact b"});
  const std::string text = out.str();
  EXPECT_NE(text.find(R"("stdout":"m\n\ngolden file: g/b.exitcode\n"})"), std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with(
      R"("not_run":0,"blessed":[{"name":"a","path":"g/a.exitcode","change":"    -0\n    +2\n"}],)"
      R"("not_blessed":[{"name":"b","path":"g/b.exitcode"}],"rerun":"./s --exact b"})"
      "\n"))
      << text;
}

}  // namespace
}  // namespace harness
