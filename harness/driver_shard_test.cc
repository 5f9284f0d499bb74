// A run asked for one shard, by a test engine's variables or --partition.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/case.h"
#include "harness/driver.h"
#include "harness/rerun_line.h"
#include "harness/shard.h"
#include "platform/shell_line.h"

namespace harness {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// The registry of every run here, in this order; the shard and filter arithmetic in the tests
// counts positions in it, so golden_add is position 0 and edge_empty position 4.
constexpr std::string_view kNames[] = {"golden_add", "golden_add_many", "golden_remove", "edge_add",
                                       "edge_empty"};

// One run with the engine's variables `env`: what it touched and ran, in
// order, and the reports it wrote.
struct ShardRun {
  // The engine's variables as name and value pairs, handed to EngineEnvironment on each call.
  Values env = {};
  // Cases that fail; the others pass.
  std::set<std::string_view> failing = {};
  // Status files that cannot be written.
  std::set<std::string> unwritable = {};
  // Touches and case runs, as "touch PATH" and "run NAME", in the order they happened; the
  // exact-order checks rely on the status files being touched before any case starts.
  std::vector<std::string> events = {};
  // Guards events, since record can be called from a case running on a runner thread.
  std::mutex events_mutex = {};
  std::ostringstream out = {};
  std::ostringstream err = {};
  // Each report replace_file was handed, as its path and the bytes its writer produced, in the
  // order they were written.
  std::vector<std::pair<std::string, std::string>> files = {};

  // Builds the five cases afresh for each call, so their lambdas capture this run. It gives one
  // hardware thread and no thread variable, and the tests assert exact run orders under that.
  // check_report_path and stop_starting stay empty, so neither is consulted.
  int operator()(std::vector<std::string_view> args) {
    std::vector<Case> cases;
    for (std::string_view name : kNames) {
      // name views kNames, whose storage lasts the whole program, so the capture outlives the run.
      cases.push_back({name, [this, name] {
                         record("run " + std::string(name));
                         // A failing case throws CaseFailure with "boom" only after recording its
                         // run event, so it still counts as having run.
                         if (failing.contains(name)) throw CaseFailure(std::string("boom"));
                       }});
    }
    // Only the engine variables, the two streams, the two file hooks and the program name are
    // given. A JUnit report, from --junit or XML_OUTPUT_FILE, reaches replace_file, and each
    // status file reaches touch_file.
    const Context context{
        .engine_env = EngineEnvironment(env),
        .hardware_threads = 1,
        .out = out,
        .err = err,
        .replace_file =
            [this](const std::string& path, const std::function<void(std::ostream&)>& write) {
              // The writer's bytes are kept whole instead of touching the disk; tests read them
              // back from files.
              std::ostringstream bytes;
              write(bytes);
              files.emplace_back(path, bytes.str());
            },
        .touch_file =
            [this](const std::string& path) {
              // Throws before recording, so a status file that cannot be written leaves no touch
              // event, and the runtime_error text appears in the refusal on err.
              if (unwritable.contains(path)) throw std::runtime_error("Permission denied");
              record("touch " + path);
            },
        .program = "./suite",
    };
    return run_main(cases, args, context);
  }

  // Just the case names, in run order: the touch events are dropped, and so is the four-character
  // "run " prefix.
  std::vector<std::string> ran() const {
    std::vector<std::string> names;
    for (const std::string& event : events) {
      if (event.starts_with("run ")) names.push_back(event.substr(4));
    }
    return names;
  }

 private:
  // Takes the mutex for each append, since events may grow from several threads at once.
  void record(std::string event) {
    std::lock_guard lock(events_mutex);
    events.push_back(std::move(event));
  }
};

// The second shard of two, with indexes counting from 0, and both engines' status files; the first
// test shows /s touched before /g.
const Values kSecondOfTwo = {{"TEST_TOTAL_SHARDS", "2"},
                             {"TEST_SHARD_INDEX", "1"},
                             {"TEST_SHARD_STATUS_FILE", "/s"},
                             {"GTEST_SHARD_STATUS_FILE", "/g"}};

// Of the four selected cases, index 1 of 2 takes every second one from position 1: the second and
// the fourth. The filtered-out count is all five minus the two run, 3, so the cases left to the
// other shard count as filtered.
TEST(Sharding, AShardRunsEveryTotalthSelectedCaseAfterTouchingTheStatusFiles) {
  ShardRun run{.env = kSecondOfTwo};
  // The selection is golden_add_many, golden_remove, edge_add, edge_empty.
  EXPECT_EQ(run({"--exact", "--skip=golden_add"}), 0);
  EXPECT_EQ(run.events, (std::vector<std::string>{"touch /s", "touch /g", "run golden_remove",
                                                  "run edge_empty"}));
  EXPECT_NE(run.out.str().find("\nrunning 2 tests\n"), std::string::npos) << run.out.str();
  EXPECT_NE(run.out.str().find(" 2 passed; 0 failed; 0 ignored; 0 measured; 3 filtered out;"),
            std::string::npos)
      << run.out.str();
  EXPECT_EQ(run.err.str(), "");

  // --partition splits alike; a shuffle orders only the shard's own.
  ShardRun partition{.env = {{"TEST_SHARD_STATUS_FILE", "/s"}}};
  // count:2/2 names the same shard counted from 1, so the same two cases run with no shard
  // variables at all. Only their order changes, so the names are sorted before comparing, and the
  // status file is still touched first.
  EXPECT_EQ(
      partition({"--partition", "count:2/2", "--exact", "--skip=golden_add", "--shuffle-seed=5"}),
      0);
  std::vector<std::string> ran = partition.ran();
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<std::string>{"edge_empty", "golden_remove"}));
  EXPECT_EQ(partition.events.front(), "touch /s");
}

// Twelve shards over five cases: index 11 is past every position, so it gets none. The status file
// is still touched, and the run reports 0 tests and passes.
TEST(Sharding, AnEmptyShardRunsNothingAndPassesButStillTouches) {
  ShardRun run{.env = {{"GTEST_TOTAL_SHARDS", "12"},
                       {"GTEST_SHARD_INDEX", "11"},
                       {"GTEST_SHARD_STATUS_FILE", "/g"}}};
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(run.events, std::vector<std::string>{"touch /g"});
  EXPECT_NE(run.out.str().find("\nrunning 0 tests\n"), std::string::npos) << run.out.str();
}

// Each row is refused with its one error line, no output and no case run. The rows are an index
// equal to the total (indexes count from 0), an index with no total, --partition beside a set
// total, and a status file that touch_file cannot write.
TEST(Sharding, ABadShardOrStatusFileRefusesTheRunBeforeAnything) {
  const struct {
    Values env = {};
    std::vector<std::string_view> args;
    std::set<std::string> unwritable = {};
    std::string err;
  } rows[] = {
      {{{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "2"}, {"TEST_SHARD_STATUS_FILE", "/s"}},
       {},
       {},
       "error: TEST_SHARD_INDEX='2' is not below TEST_TOTAL_SHARDS='2': the index counts from 0; "
       "see --help\n"},
      {{{"GTEST_SHARD_INDEX", "0"}},
       {},
       {},
       "error: GTEST_SHARD_INDEX='0' is set but GTEST_TOTAL_SHARDS is not: a shard needs both; "
       "see --help\n"},
      {{{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "0"}},
       {"--partition=count:1/2"},
       {},
       "error: --partition and TEST_TOTAL_SHARDS='2' both choose a shard: give one of them, or "
       "set the variable empty; see --help\n"},
      {kSecondOfTwo,
       {},
       {"/g"},
       "error: cannot write the shard status file '/g' (GTEST_SHARD_STATUS_FILE): Permission "
       "denied\n"},
  };
  for (const auto& row : rows) {
    ShardRun run{.env = row.env, .unwritable = row.unwritable};
    EXPECT_EQ(run(row.args), kFailureStatus);
    EXPECT_EQ(run.err.str(), row.err);
    EXPECT_EQ(run.out.str(), "");
    EXPECT_TRUE(run.ran().empty());
  }
}

TEST(Sharding, ListAndHelpAreNeitherSplitNorStoppedByTheVariables) {
  // A total of 0 is not a valid shard count. Even so, a terse list prints all five names in
  // registry order and no status file is touched; help behaves the same way.
  const Values bad = {{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_STATUS_FILE", "/s"}};
  ShardRun list{.env = bad};
  EXPECT_EQ(list({"--list", "--format=terse"}), 0);
  std::string every;
  for (std::string_view name : kNames)
    every += std::string(name) + ": test\n";
  EXPECT_EQ(list.out.str(), every);
  EXPECT_TRUE(list.events.empty());
  ShardRun help{.env = bad};
  EXPECT_EQ(help({"--help"}), 0);
  EXPECT_TRUE(help.events.empty());
}

TEST(Sharding, BazelsTestFilterNarrowsEveryPatternBeforeTheSplit) {
  // FILTERs golden and edge take all five; the filter keeps golden_add,
  // golden_add_many and edge_add, of which the first shard of two takes the
  // first and the third.
  ShardRun run{.env = {{"TESTBRIDGE_TEST_ONLY", "add"},
                       {"TEST_TOTAL_SHARDS", "2"},
                       {"TEST_SHARD_INDEX", "0"}}};
  // The filtered-out count is five minus the two run, 3, whether a case was dropped by the bridge
  // filter or by the split.
  EXPECT_EQ(run({"golden", "edge"}), 0);
  EXPECT_EQ(run.ran(), (std::vector<std::string>{"golden_add", "edge_add"}));
  EXPECT_NE(run.out.str().find(" 3 filtered out;"), std::string::npos) << run.out.str();

  // Under --exact it must equal a name.
  ShardRun exact{.env = {{"TESTBRIDGE_TEST_ONLY", "edge_add"}}};
  // Under --exact both FILTERs name cases, and the bridge filter must equal one of the names, so
  // only edge_add runs.
  EXPECT_EQ(exact({"--exact", "edge_add", "golden_add"}), 0);
  EXPECT_EQ(exact.ran(), std::vector<std::string>{"edge_add"});

  // One that matches nothing is warned of, as a FILTER is.
  ShardRun none{.env = {{"TESTBRIDGE_TEST_ONLY", "ad"}}};
  // "ad" is part of two names but equals none of them under --exact, so nothing runs and the run
  // still passes with status 0.
  EXPECT_EQ(none({"--exact"}), 0);
  EXPECT_TRUE(none.ran().empty());
  EXPECT_EQ(none.err.str(),
            "warning: TESTBRIDGE_TEST_ONLY: no case is named 'ad'; did you mean golden_add or "
            "edge_add?\n");
}

// Third of three shards, with indexes from 0: of positions 0 to 4 only 2 is two more than a
// multiple of three, so golden_remove is the one case in the report. Its shard property counts
// from 1, giving 3, beside the count of 3.
TEST(Sharding, XmlOutputFileGetsTheShardsReportUnlessJunitNamesAFile) {
  ShardRun run{.env = {{"XML_OUTPUT_FILE", "/out/test.xml"},
                       {"GTEST_TOTAL_SHARDS", "3"},
                       {"GTEST_SHARD_INDEX", "2"}}};
  EXPECT_EQ(run({}), 0);
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].first, "/out/test.xml");
  const std::string& xml = run.files[0].second;
  EXPECT_NE(xml.find(" tests=\"1\" "), std::string::npos) << xml;
  EXPECT_NE(xml.find("<testcase name=\"golden_remove\" "), std::string::npos) << xml;
  EXPECT_NE(xml.find("    <property name=\"shard\" value=\"3\"/>\n"
                     "    <property name=\"shard_count\" value=\"3\"/>\n"),
            std::string::npos)
      << xml;

  // When --junit names a file, XML_OUTPUT_FILE is not written: there is one report only, at
  // mine.xml.
  ShardRun given{.env = {{"XML_OUTPUT_FILE", "/out/test.xml"}}};
  EXPECT_EQ(given({"--junit", "mine.xml"}), 0);
  ASSERT_EQ(given.files.size(), 1u);
  EXPECT_EQ(given.files[0].first, "mine.xml");
}

TEST(Sharding, TheRerunLineRunsTheShardsFailuresWhateverTheJobExported) {
  // "_" occurs in all five names, so the split alone chooses: shard 0 of 2 takes positions 0, 2
  // and 4. golden_add_many fails but falls to the other shard, so only golden_add fails here, and
  // it alone is named on the re-run line.
  ShardRun run{.env = {{"TEST_TOTAL_SHARDS", "2"},
                       {"TEST_SHARD_INDEX", "0"},
                       {"GTEST_TOTAL_SHARDS", "2"},
                       {"GTEST_SHARD_INDEX", "0"},
                       {"TESTBRIDGE_TEST_ONLY", "_"}},
               .failing = {"golden_add", "golden_add_many"}};
  EXPECT_EQ(run({}), kFailureStatus);
  const std::vector<std::string> words = {"./suite", "--exact", "golden_add"};
  // The expected re-run line sets every engine variable the job exported to empty, so the re-run
  // is neither split nor narrowed again.
  const std::string rerun = platform::shell_line({{"TEST_TOTAL_SHARDS", ""},
                                                  {"TEST_SHARD_INDEX", ""},
                                                  {"GTEST_TOTAL_SHARDS", ""},
                                                  {"GTEST_SHARD_INDEX", ""},
                                                  {"TESTBRIDGE_TEST_ONLY", ""}},
                                                 words);
  // After libtest's summary: the shard, counted from 1, then the re-run
  // line, last.
  const std::string after = "\nshard 1 of 2\n" + std::string(kRerunIntro) + rerun + "\n";
  const std::string out = run.out.str();
  // The find gives the newline before the summary line; skipping to the end of that line leaves
  // exactly what follows the summary. That must be the blank line, the shard line and the re-run
  // line.
  EXPECT_EQ(out.substr(out.find('\n', out.find("\ntest result: ") + 1) + 1), after) << out;
  ShardRun terse{.env = run.env, .failing = run.failing};
  // -q shortens the report, but the shard line and the re-run line still end it.
  EXPECT_EQ(terse({"-q"}), kFailureStatus);
  EXPECT_TRUE(terse.out.str().ends_with(after)) << terse.out.str();
  // Beside a JUnit document on standard output, both go to standard error.
  ShardRun junit{.env = run.env, .failing = run.failing};
  // With the JUnit document on out, the same closing text goes to err, without its leading blank
  // line.
  EXPECT_EQ(junit({"--format=junit"}), kFailureStatus);
  EXPECT_TRUE(junit.out.str().ends_with("</testsuite>\n"));
  EXPECT_EQ(junit.err.str(), after.substr(1));
}

}  // namespace
}  // namespace harness
