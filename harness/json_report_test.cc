/*
 * Drives JsonReport through its Reporter calls against string streams, then compares what it
 * writes with the exact libtest-shaped lines expected, and its error stream with the notices
 * expected. Each test builds its own report, so held-output waits and show_output never carry from
 * one test to the next. Expected stdout fields are spliced from json_chars of the same text
 * functions the report uses (tool_runs_text). So the tests pin the framing and the order of fields
 * rather than the records' layout.
 */
#include "harness/json_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/escape.h"

namespace harness {
namespace {

using namespace std::chrono_literals;

// The JSON text of `text`'s characters, as the stream writes a field's.
std::string json_chars(std::string_view text) {
  // json_string returns the text inside its quotes; dropping the first and last character leaves
  // the escaped body to splice into a larger expected literal. This relies on the result always
  // being quoted.
  std::string quoted = json_string(text);
  return quoted.substr(1, quoted.size() - 2);
}

TEST(JsonReport, SlowIsLibtestsTimeoutAndFailuresCarryTheirTextInStdout) {
  std::ostringstream out, err;
  JsonReport report(out, err);
  // Without a running command the timeout event is libtest's bare shape. With one it gains
  // command, tool_run and running_for, and the 1500ms is written as seconds with nine decimals,
  // 1.500000000.
  report.case_slow("golden_a");
  const RunningCommand running{"kiv live", 1, 1500ms};
  report.case_slow("golden_a", &running);
  // A failed case's stdout is its message, a blank line, then its records, hence "boom\n\n" ahead
  // of the records' text.
  CaseResult failed{"golden_b", CaseOutcome::kFailed, "boom", 1s};
  failed.runs = {{.command = "kiv", .exit_code = 2, .err = excerpt_of("bad\n")}};
  report.case_finished(failed);
  // An interrupted case has no message or records, so its failed event carries "reason" and no
  // stdout at all.
  report.case_finished({"golden_c", CaseOutcome::kInterrupted, "", 2s});
  report.case_finished({"golden_d", CaseOutcome::kPassed, "", 0s});
  EXPECT_EQ(
      out.str(),
      R"({"type":"test","event":"timeout","name":"golden_a"})"
      "\n"
      R"({"type":"test","event":"timeout","name":"golden_a","command":"kiv live","tool_run":1,"running_for":1.500000000})"
      "\n"
      R"({"type":"test","name":"golden_b","event":"failed","exec_time":1.000000000,"stdout":"boom\n\n)" +
          json_chars(tool_runs_text(failed.name, failed.runs)) +
          R"("})"
          "\n"
          R"({"type":"test","name":"golden_c","event":"failed","exec_time":2.000000000,"reason":"interrupted"})"
          "\n"
          R"({"type":"test","name":"golden_d","event":"ok","exec_time":0.000000000})"
          "\n");
  // Nothing here is a held-output notice, so the error stream stays empty.
  EXPECT_EQ(err.str(), "");
}

// The stream's strings are exact: a name with a line break in a home's
// listing is the JSON escape of that line feed, as any text's is.
TEST(JsonReport, ANameInAHomesListingIsExact) {
  std::ostringstream out, err;
  JsonReport report(out, err);
  CaseResult failed{"golden_a", CaseOutcome::kFailed, "boom", 0s};
  // The entry's name holds a real line feed followed by the four characters backslash, x, 0, a.
  // JSON escapes the first as \n and the backslash as \\, so the two stay distinct.
  failed.homes = {{.home = "/tmp/.tmpAb12Cd",
                   .entries = {{.path = "a\n\\x0a", .kind = HomeEntry::Kind::kFile, .size = 5}},
                   .total = 1}};
  report.case_finished(failed);
  EXPECT_NE(out.str().find(json_chars("home /tmp/.tmpAb12Cd held 1 entry when the case ended:\n"
                                      "  file  a\n\\x0a (5 bytes)\n")),
            std::string::npos)
      << out.str();
}

// Some typed readers of libtest's stream reject an event they do not know,
// and a timeout event means libtest's 60 seconds: the held-output notice is
// neither, but a line on the error stream and a field of the case's event.
TEST(JsonReport, HeldOutputIsANoticeOnTheErrorStreamAndAFieldOfTheCasesEvent) {
  std::ostringstream out, err;
  JsonReport report(out, err);
  report.case_started("golden_a");
  report.case_started("golden_b");
  // Two notices for golden_a, of 5s and 5.5s, sum to 10.5 on its event. golden_b had none, so it
  // gets no field, though it finishes first.
  report.case_output_held("golden_a", "kiv setup 'a b'", 5s);
  report.case_output_held("golden_a", "kiv stop\x1b", 5500ms);
  report.case_finished({"golden_b", CaseOutcome::kPassed, "", 0s});
  report.case_finished({"golden_a", CaseOutcome::kFailed, "", 1s});
  // A later run of a case of that name starts afresh.
  report.case_finished({"golden_a", CaseOutcome::kPassed, "", 0s});
  EXPECT_EQ(
      out.str(),
      R"({"type":"test","event":"started","name":"golden_a"})"
      "\n"
      R"({"type":"test","event":"started","name":"golden_b"})"
      "\n"
      R"({"type":"test","name":"golden_b","event":"ok","exec_time":0.000000000})"
      "\n"
      R"({"type":"test","name":"golden_a","event":"failed","exec_time":1.000000000,"output_held_seconds":10.5})"
      "\n"
      R"({"type":"test","name":"golden_a","event":"ok","exec_time":0.000000000})"
      "\n");
  // Each notice is a line written as it happens. Whole seconds print without decimals, 5.5 keeps
  // one, and the escape byte in the command shows as \x1b, while the quoted 'a b' passes as it is.
  EXPECT_EQ(err.str(),
            "golden_a has waited 5 seconds for output held open after its command ended: "
            "kiv setup 'a b'\n"
            "golden_a has waited 5.5 seconds for output held open after its command ended: "
            "kiv stop\\x1b\n");
}

TEST(JsonReport, ShowOutputGivesAPassingCasesRecordsAsItsStdout) {
  CaseResult passed{"golden_a", CaseOutcome::kPassed, "", 1s};
  passed.runs = {{.command = "kiv list", .exit_code = 0, .out = excerpt_of("none\n")}};
  const CaseResult quiet{"golden_b", CaseOutcome::kPassed, "", 1s};
  // The same two results go through a report without and then with show_output. Only golden_a,
  // which has records, gains a stdout field; quiet has nothing to show either way.
  for (bool show_output : {false, true}) {
    std::ostringstream out, err;
    JsonReport report(out, err, show_output);
    report.case_finished(passed);
    report.case_finished(quiet);
    const std::string stdout_field =
        show_output ? R"(,"stdout":")" + json_chars(tool_runs_text(passed.name, passed.runs)) + '"'
                    : "";
    EXPECT_EQ(out.str(),
              R"({"type":"test","name":"golden_a","event":"ok","exec_time":1.000000000)" +
                  stdout_field +
                  "}\n"
                  R"({"type":"test","name":"golden_b","event":"ok","exec_time":1.000000000})"
                  "\n")
        << show_output;
  }
}

TEST(JsonReport, TheSeedIsANumberWithAStringTwinAndTheCountsAddUpAsLibtestsDo) {
  std::ostringstream out, err;
  JsonReport report(out, err);
  // The seed is above 2^53, so a reader holding numbers as doubles would round it;
  // shuffle_seed_text keeps every digit.
  report.begin(4, 14403302295650717577u);
  const std::vector<CaseResult> results = {{"a", CaseOutcome::kFailed, "x", 0s},
                                           {"b", CaseOutcome::kInterrupted, "", 0s}};
  const std::vector<std::string_view> not_run = {"c", "d"};
  // One failed and one interrupted case make failed 2, and the two cases not run make ignored 2.
  // With passed 0 the sum is 4, the test_count begun with, and any failure makes the suite event
  // "failed".
  report.end({.results = results,
              .not_run = not_run,
              .not_run_reason = "the run was interrupted",
              .filtered_out = 5,
              .elapsed = 1s});
  const std::string text = out.str();
  EXPECT_TRUE(text.starts_with(
      R"({"type":"suite","event":"started","test_count":4,"shuffle_seed":14403302295650717577,"shuffle_seed_text":"14403302295650717577"})"
      "\n"))
      << text;
  EXPECT_TRUE(text.ends_with(
      R"({"type":"suite","event":"failed","passed":0,"failed":2,"ignored":2,"measured":0,"filtered_out":5,"exec_time":1.000000000,"interrupted":1,"not_run":2})"
      "\n"))
      << text;
  // A case not run gets a started event, then an ignored one whose message is "not run: " followed
  // by the run's not_run_reason.
  EXPECT_NE(
      text.find(
          R"({"type":"test","event":"started","name":"d"})"
          "\n"
          R"({"type":"test","name":"d","event":"ignored","message":"not run: the run was interrupted"})"),
      std::string::npos)
      << text;
}

TEST(JsonReport, AShardIsNamedInBothSuiteEventsCountedFromOne) {
  std::ostringstream out, err;
  // Index 1 of 3 is reported as shard 2, since the stream counts shards from 1 as --partition
  // does.
  JsonReport report(out, err, false, Shard{.index = 1, .total = 3});
  report.begin(2, 9u);
  // With no results the suite's last event is "ok", and the shard fields follow the counts on it
  // just as on the first event.
  report.end({.filtered_out = 7, .elapsed = 1s});
  EXPECT_EQ(
      out.str(),
      R"({"type":"suite","event":"started","test_count":2,"shuffle_seed":9,"shuffle_seed_text":"9","shard":2,"shard_count":3})"
      "\n"
      R"({"type":"suite","event":"ok","passed":0,"failed":0,"ignored":0,"measured":0,"filtered_out":7,"exec_time":1.000000000,"interrupted":0,"not_run":0,"shard":2,"shard_count":3})"
      "\n");
}

// What --bless wrote, the suite's own fields and the re-run command ride
// on the last event, in that order, and the text beside a failure's
// message on its stdout, before the records. The suite's values are exact,
// a path's bytes as JSON can hold them.
TEST(JsonReport, BlessedFilesAndTheReRunCommandAreFieldsOfTheLastEvent) {
  std::ostringstream out, err;
  JsonReport report(out, err);
  CaseResult failed{"b", CaseOutcome::kFailed, "m", 0s};
  failed.beside_message = "golden file: g/b.exitcode\n";
  // This offer is flagged false and belongs to the failed case, so it lands in not_blessed with
  // name and path only. The passing case's offer, flagged true, lands in blessed together with its
  // change text.
  failed.offered_writes = {{"g/b.exitcode", "", false}};
  report.case_finished(failed);
  CaseResult passed{"a", CaseOutcome::kPassed, "", 0s};
  passed.offered_writes = {{"g/a.exitcode", "    -0\n    +2\n", true}};
  const std::vector<CaseResult> results = {passed, failed};
  // The path holds quotes, a backslash, a line feed and a byte that is not valid UTF-8. JSON
  // escapes the first three, and the stray byte comes out as the three bytes expected below.
  const std::string odd = "g/\"q\"\\x41\n\xff.tmp1-0";
  // blessing turns on the blessed and not_blessed fields. The suite's fields follow in their given
  // order, an empty one written as [], and rerun comes last.
  report.end({.results = results,
              .blessing = true,
              .suite_words = {.fields = {{"removed", {"g/a.exitcode.tmp1-0", odd}}, {"left", {}}}},
              .rerun = "./s --exact b"});
  const std::string text = out.str();
  // beside_message sits between the message's blank line and the records, so with no records it
  // ends the stdout.
  EXPECT_NE(text.find(R"("stdout":"m\n\ngolden file: g/b.exitcode\n"})"), std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with(
      R"("not_run":0,"blessed":[{"name":"a","path":"g/a.exitcode","change":"    -0\n    +2\n"}],)"
      R"("not_blessed":[{"name":"b","path":"g/b.exitcode"}],)"
      R"("removed":["g/a.exitcode.tmp1-0","g/\"q\"\\x41\n)"
      "\xEF\xBF\xBD"
      R"(.tmp1-0"],"left":[],"rerun":"./s --exact b"})"
      "\n"))
      << text;
}

}  // namespace
}  // namespace harness
