// The built suite spread over shards as Bazel, ctest's drivers and CI
// matrices spread it: each run picks its shard from the variables, touches
// its status file and writes its own JUnit file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness/escape.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/testing/scoped_env.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {
namespace {

using ::testing::HasSubstr;

using ShardTest = SuiteTest;

// The names the suite lists, in the order it lists them.
std::vector<std::string> listed(const SuiteRun& list) {
  std::vector<std::string> names;
  std::istringstream lines(list.out);
  for (std::string line; std::getline(lines, line);) {
    // A listing line names a case only when it ends in ": test", and the name is what comes before
    // those six characters; "golden_deliver: test" gives "golden_deliver", and any other line of
    // the listing is skipped.
    if (line.ends_with(": test")) names.push_back(line.substr(0, line.size() - 6));
  }
  return names;
}

// The cases the report says ran, whatever their outcome, in the order of
// `names`.
std::vector<std::string> reported_of(const std::string& report,
                                     const std::vector<std::string>& names) {
  std::vector<std::string> ran;
  for (const std::string& name : names) {
    // A case counts as run if the report marks it either ok or FAILED; the result keeps the order
    // of `names`, not the report's, so it can be compared straight with lists built from `names`.
    if (reported(report, name, "ok") || reported(report, name, "FAILED")) ran.push_back(name);
  }
  return ran;
}

// Collects the name attribute of each <testcase element in document order, cut at the next double
// quote and left as written in the XML; each search restarts one character past the last match, so
// each element is counted once.
std::vector<std::string> junit_cases(const std::string& xml) {
  const std::string open = "<testcase name=\"";
  std::vector<std::string> names;
  for (auto at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const auto start = at + open.size();
    names.push_back(xml.substr(start, xml.find('"', start) - start));
  }
  return names;
}

TEST_F(ShardTest, ThreeShardsThenTwelveRunEveryListedCaseOnceEachWithItsFiles) {
  const std::vector<std::string> names = listed(run_suite({"--list"}));
  ASSERT_EQ(names, case_names());
  // Two splits of the same listing are checked in turn; for each, the shards' runs together must
  // cover the listing exactly.
  for (const std::size_t total : {3u, 12u}) {
    std::multiset<std::string> ran_somewhere;
    for (std::size_t index = 0; index < total; ++index) {
      const std::string tag = std::to_string(index) + "-of-" + std::to_string(total);
      const fs::path status = scratch() / ("status-" + tag);
      const fs::path xml = scratch() / ("test-" + tag + ".xml");
      const SuiteRun run =
          run_suite({}, {{"TEST_TOTAL_SHARDS", std::to_string(total)},
                         {"TEST_SHARD_INDEX", std::to_string(index)},
                         {"TEST_SHARD_STATUS_FILE", platform::path_to_utf8(status)},
                         {"XML_OUTPUT_FILE", platform::path_to_utf8(xml)}});
      // An empty shard, past the cases, passes too.
      EXPECT_EQ(run.status, 0) << tag << run.out << run.err;
      std::vector<std::string> expected;
      // Shards take the listing round robin: with 3 shards, index 1 holds names[1], names[4],
      // names[7] and so on; an index past the last case gets an empty list.
      for (std::size_t i = index; i < names.size(); i += total)
        expected.push_back(names[i]);
      const std::vector<std::string> ran = reported_of(run.out, names);
      EXPECT_EQ(ran, expected) << tag;
      // A multiset, so a case run by two shards is counted twice and fails the comparison once the
      // split is done.
      ran_somewhere.insert(ran.begin(), ran.end());
      // The count line uses the singular for exactly one case, as in "running 1 test".
      const std::string running = expected.size() == 1 ? " test" : " tests";
      EXPECT_THAT(run.out,
                  HasSubstr("\nrunning " + std::to_string(expected.size()) + running + "\n"))
          << tag;
      EXPECT_THAT(run.out, HasSubstr(" " + of_all(expected.size()) + " filtered out;")) << tag;
      // The shard line numbers shards from 1 while the variable counts from 0, so index 0 of 3
      // prints "shard 1 of 3".
      EXPECT_THAT(run.out, HasSubstr("\n\nshard " + std::to_string(index + 1) + " of " +
                                     std::to_string(total) + "\n"))
          << tag;
      // Each run touches its status file, even a run whose shard holds no case.
      EXPECT_TRUE(platform::exists(status)) << tag;
      std::vector<std::string> in_xml = junit_cases(platform::read_file(xml));
      std::sort(in_xml.begin(), in_xml.end());
      EXPECT_EQ(in_xml, expected) << tag;
    }
    // Every listed case must have run in exactly one shard of this split.
    EXPECT_EQ(ran_somewhere, std::multiset<std::string>(names.begin(), names.end())) << total;
  }
  // None of the shard runs leaves anything behind in the temporary directory.
  EXPECT_TRUE(temp_dir_is_empty());
}

// The lines of the suite's own, in their order after libtest's summary,
// the re-run line last: in the text report, and on standard error beside a
// JUnit document on standard output.
TEST_F(ShardTest, TheShardLineComesFirstAfterTheSummaryAndTheReRunLineLast) {
  // A case that fails beside --bless, which writes nothing: its marker is
  // missing, whatever the exit codes say. One shard holds every case.
  write_behaviour(default_tool(), {"ready setup none"});
  // One shard of one holds every case, yet still makes the suite print its shard line.
  const platform::EnvOverrides shard = {{"TEST_TOTAL_SHARDS", "1"}, {"TEST_SHARD_INDEX", "0"}};
  const SuiteRun text = run_suite({"--bless"}, shard);
  EXPECT_EQ(text.status, 101);
  const auto summary = text.out.find("\ntest result: FAILED.");
  ASSERT_NE(summary, std::string::npos) << text.out;
  std::vector<std::string> after;
  // Reading starts after the end of the summary line, so `after` holds only the lines that follow
  // it: a blank one, the shard line, the bless count and the re-run line.
  std::istringstream lines(text.out.substr(text.out.find('\n', summary + 1) + 1));
  for (std::string line; std::getline(lines, line);)
    after.push_back(line);
  ASSERT_EQ(after.size(), 4u) << text.out;
  EXPECT_EQ(after[0], "");
  EXPECT_EQ(after[1], "shard 1 of 1");
  EXPECT_EQ(after[2], "blessed 0 golden files");
  EXPECT_THAT(after[3], ::testing::StartsWith("to run the failed cases again: "));

  // With a JUnit report, standard output holds only the XML document, and the suite's own lines go
  // to standard error in the same order as in the text report.
  const SuiteRun junit = run_suite({"--bless", "--format", "junit"}, shard);
  EXPECT_EQ(junit.status, 101);
  EXPECT_TRUE(junit.out.ends_with("</testsuite>\n")) << junit.out;
  EXPECT_THAT(junit.err, HasSubstr("shard 1 of 1\nblessed 0 golden files\n" + after[3] + "\n"));
  // Nothing follows the re-run line on standard error.
  EXPECT_TRUE(junit.err.ends_with(after[3] + "\n")) << junit.err;
}

// Only the GTEST_ names are set; index 1 of 3 takes names[1], names[4] and so on, as the TEST_
// names would.
TEST_F(ShardTest, GoogleTestsSpellingAloneChoosesTheShard) {
  const std::vector<std::string> names = case_names();
  const fs::path status = scratch() / "gtest-status";
  const SuiteRun run = run_suite({}, {{"GTEST_TOTAL_SHARDS", "3"},
                                      {"GTEST_SHARD_INDEX", "1"},
                                      {"GTEST_SHARD_STATUS_FILE", platform::path_to_utf8(status)}});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  std::vector<std::string> expected;
  for (std::size_t i = 1; i < names.size(); i += 3)
    expected.push_back(names[i]);
  EXPECT_EQ(reported_of(run.out, names), expected);
  EXPECT_TRUE(platform::exists(status));
}

TEST_F(ShardTest, ABadShardIsRefusedNamingTheVariableAndRunsNothing) {
  const fs::path status = scratch() / "status";
  const std::string status_path = platform::path_to_utf8(status);
  // Each row pairs a bad shard request, given by variables or by --partition, with the start of
  // the error it must produce.
  const struct {
    platform::EnvOverrides env;
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
       {},
       "invalid value '0' in TEST_TOTAL_SHARDS: expected a whole number of at least 1"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
       {},
       "TEST_SHARD_INDEX='3' is not below TEST_TOTAL_SHARDS='3'"},
      {{{"GTEST_TOTAL_SHARDS", "3"}, {"GTEST_SHARD_INDEX", "4"}},
       {},
       "GTEST_SHARD_INDEX='4' is not below GTEST_TOTAL_SHARDS='3'"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "one"}},
       {},
       "invalid value 'one' in TEST_SHARD_INDEX"},
      {{{"TEST_TOTAL_SHARDS", "3"}},
       {},
       "TEST_TOTAL_SHARDS='3' is set but TEST_SHARD_INDEX is not"},
      {{{"TEST_SHARD_INDEX", "1"}}, {}, "TEST_SHARD_INDEX='1' is set but TEST_TOTAL_SHARDS is not"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"GTEST_SHARD_INDEX", "1"}},
       {},
       "TEST_TOTAL_SHARDS='3' is set but TEST_SHARD_INDEX is not (GTEST_SHARD_INDEX"},
      {{{"TEST_TOTAL_SHARDS", "3"},
        {"TEST_SHARD_INDEX", "1"},
        {"GTEST_TOTAL_SHARDS", "2"},
        {"GTEST_SHARD_INDEX", "1"}},
       {},
       "TEST_TOTAL_SHARDS='3' TEST_SHARD_INDEX='1' and GTEST_TOTAL_SHARDS='2' "
       "GTEST_SHARD_INDEX='1' ask for different shards"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1"}},
       {"--partition", "count:1/3"},
       "--partition and TEST_TOTAL_SHARDS='3' both choose a shard"},
      {{}, {"--partition", "count:0/3"}, "invalid value 'count:0/3' for --partition"},
  };
  for (const auto& row : rows) {
    platform::EnvOverrides env = row.env;
    // The status file is named in every row, so a refused run that still touched it fails the
    // check at the end of the loop.
    env.emplace_back("TEST_SHARD_STATUS_FILE", status_path);
    const SuiteRun run = run_suite(row.args, env);
    // A refused run exits 101, prints nothing on standard output and starts no tool.
    EXPECT_EQ(run.status, 101) << row.message;
    EXPECT_THAT(run.err, HasSubstr("error: " + row.message)) << run.err;
    EXPECT_EQ(run.out, "") << row.message;
    EXPECT_TRUE(tool_commands().empty()) << row.message;
    EXPECT_FALSE(platform::exists(status)) << row.message;
  }

  // A status file that cannot be written, named with its variable.
  const fs::path nowhere = scratch() / "missing" / "status";
  // The status file's directory does not exist, so writing the file fails; the error names the
  // path as harness::quoted_for_display shows it, followed by the variable it came from.
  const SuiteRun run = run_suite({}, {{"TEST_TOTAL_SHARDS", "3"},
                                      {"TEST_SHARD_INDEX", "0"},
                                      {"TEST_SHARD_STATUS_FILE", platform::path_to_utf8(nowhere)}});
  EXPECT_EQ(run.status, 101);
  EXPECT_THAT(run.err, HasSubstr("error: cannot write the shard status file " +
                                 harness::quoted_for_display(platform::path_to_utf8(nowhere)) +
                                 " (TEST_SHARD_STATUS_FILE): "));
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(tool_commands().empty());
}

TEST_F(ShardTest, AListIsWholeWhateverTheVariablesSay) {
  const std::string whole = run_suite({"--list"}).out;
  // A listing ignores the shard variables, including GTEST_TOTAL_SHARDS=0, which a run would
  // refuse, and prints the same whole list.
  const SuiteRun run = run_suite(
      {"--list"},
      {{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1"}, {"GTEST_TOTAL_SHARDS", "0"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, whole);
}

TEST_F(ShardTest, BazelsTestFilterNarrowsTheSelectionBeforeTheSplit) {
  const std::vector<std::string> names = case_names();
  // The first case's name is in no other's whole, but a FILTER of every
  // name would take them all.
  const SuiteRun exact =
      run_suite({"--exact", names[0], names[1]}, {{"TESTBRIDGE_TEST_ONLY", names[0]}});
  EXPECT_EQ(exact.status, 0) << exact.out << exact.err;
  EXPECT_EQ(reported_of(exact.out, names), std::vector<std::string>{names[0]});
  // With as many shards as there are cases and the filter applied first, shard index 1 holds only
  // the second case the filter kept.
  const SuiteRun split = run_suite({}, {{"TESTBRIDGE_TEST_ONLY", "golden_"},
                                        {"TEST_TOTAL_SHARDS", std::to_string(names.size())},
                                        {"TEST_SHARD_INDEX", "1"}});
  EXPECT_EQ(reported_of(split.out, names), std::vector<std::string>{names[1]});
}

// The project's own GoogleTest programs may run sharded themselves; the
// suite they start must not take their shard.
TEST_F(ShardTest, TheTestsOwnShardDoesNotReachTheSuiteItStarts) {
  // These are set in this test's own process for the test's scope; if the started suite took them,
  // the run would be sharded or filtered to no case, not run the one case named.
  const platform::ScopedEnv total("GTEST_TOTAL_SHARDS", "2");
  const platform::ScopedEnv index("GTEST_SHARD_INDEX", "1");
  const platform::ScopedEnv bazel_total("TEST_TOTAL_SHARDS", "2");
  const platform::ScopedEnv bazel_index("TEST_SHARD_INDEX", "1");
  const platform::ScopedEnv only("TESTBRIDGE_TEST_ONLY", "no such case");
  // The first case would be another shard's.
  const std::string first = case_names().front();
  const SuiteRun run = run_suite({"--exact", first});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(reported(run.out, first, "ok")) << run.out;
  EXPECT_THAT(run.out, HasSubstr("\nrunning 1 test\n"));
}

}  // namespace
}  // namespace suite::e2e
