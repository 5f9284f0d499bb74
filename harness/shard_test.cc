/*
 * Tests the sharding functions of shard.h through tables and fake callbacks. The environment is
 * built from name and value pairs by env_of, so unknown names and empty values are dropped as in a
 * real run. Results and UsageError messages are folded into one string by outcome, so each row
 * compares a single expected text. The tests cover parsing the environment and --partition,
 * choosing between them, splitting items by position, the report line, touching status files
 * through a fake touch, and the variables cleared for a rerun.
 */
#include "harness/shard.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "harness/options.h"

namespace harness {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Goes through the filtering constructor, so rows can give empty or unknown variables and see them
// dropped.
EngineEnvironment env_of(const Values& values) {
  return EngineEnvironment(values);
}

// The shard, or "error: " and the message.
std::string outcome(const std::function<std::optional<Shard>()>& choose) {
  // Gives "index/total", "none" or "error: " with the message. Only UsageError is caught, so any
  // other exception fails the test.
  try {
    const std::optional<Shard> shard = choose();
    return shard ? std::to_string(shard->index) + "/" + std::to_string(shard->total) : "none";
  } catch (const UsageError& error) {
    return std::string("error: ") + error.what();
  }
}

// The rows cover agreeing and empty pairs, zero and overflowing totals, an index at or past the
// total, signs, spaces and newlines, lone halves, halves of two pairs, and disagreeing pairs. The
// newline shows up escaped as '1\n' in the message.
TEST(ShardFromEnvironment, TakesEachPairWholeAndRefusesBadValues) {
  const struct {
    Values env;
    std::string expected;
  } rows[] = {
      {{}, "none"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1"}}, "1/3"},
      {{{"GTEST_TOTAL_SHARDS", "3"}, {"GTEST_SHARD_INDEX", "2"}}, "2/3"},
      // Bazel sets both pairs, alike.
      {{{"TEST_TOTAL_SHARDS", "3"},
        {"TEST_SHARD_INDEX", "0"},
        {"GTEST_TOTAL_SHARDS", "03"},
        {"GTEST_SHARD_INDEX", "0"}},
       "0/3"},
      // Empty is unset, so one pair can be switched off.
      {{{"TEST_TOTAL_SHARDS", ""},
        {"TEST_SHARD_INDEX", ""},
        {"GTEST_TOTAL_SHARDS", "2"},
        {"GTEST_SHARD_INDEX", "1"}},
       "1/2"},
      {{{"TEST_TOTAL_SHARDS", ""}, {"GTEST_SHARD_INDEX", ""}}, "none"},
      {{{"TEST_TOTAL_SHARDS", "1"}, {"TEST_SHARD_INDEX", "0"}}, "0/1"},
      {{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
       "error: invalid value '0' in TEST_TOTAL_SHARDS: expected a whole number of at least 1"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
       "error: TEST_SHARD_INDEX='3' is not below TEST_TOTAL_SHARDS='3': the index counts from 0"},
      {{{"GTEST_TOTAL_SHARDS", "3"}, {"GTEST_SHARD_INDEX", "7"}},
       "error: GTEST_SHARD_INDEX='7' is not below GTEST_TOTAL_SHARDS='3': the index counts from "
       "0"},
      {{{"TEST_TOTAL_SHARDS", "three"}, {"TEST_SHARD_INDEX", "0"}},
       "error: invalid value 'three' in TEST_TOTAL_SHARDS: expected a whole number of at least 1"},
      {{{"TEST_TOTAL_SHARDS", "99999999999999999999999"}, {"TEST_SHARD_INDEX", "0"}},
       "error: invalid value '99999999999999999999999' in TEST_TOTAL_SHARDS: expected a whole "
       "number of at least 1"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "-1"}},
       "error: invalid value '-1' in TEST_SHARD_INDEX: expected a whole number from 0"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "+1"}},
       "error: invalid value '+1' in TEST_SHARD_INDEX: expected a whole number from 0"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", " 1"}},
       "error: invalid value ' 1' in TEST_SHARD_INDEX: expected a whole number from 0"},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1\n"}},
       "error: invalid value '1\\n' in TEST_SHARD_INDEX: expected a whole number from 0"},
      {{{"TEST_TOTAL_SHARDS", "3"}},
       "error: TEST_TOTAL_SHARDS='3' is set but TEST_SHARD_INDEX is not: a shard needs both"},
      {{{"GTEST_SHARD_INDEX", "1"}},
       "error: GTEST_SHARD_INDEX='1' is set but GTEST_TOTAL_SHARDS is not: a shard needs both"},
      // Halves of two pairs make no pair.
      {{{"TEST_TOTAL_SHARDS", "3"}, {"GTEST_SHARD_INDEX", "1"}},
       "error: TEST_TOTAL_SHARDS='3' is set but TEST_SHARD_INDEX is not (GTEST_SHARD_INDEX does "
       "not stand in for it): a shard needs both"},
      {{{"TEST_TOTAL_SHARDS", "3"},
        {"TEST_SHARD_INDEX", "1"},
        {"GTEST_TOTAL_SHARDS", "3"},
        {"GTEST_SHARD_INDEX", "2"}},
       "error: TEST_TOTAL_SHARDS='3' TEST_SHARD_INDEX='1' and GTEST_TOTAL_SHARDS='3' "
       "GTEST_SHARD_INDEX='2' ask for different shards"},
      // A bad pair is refused even beside a good one.
      {{{"TEST_TOTAL_SHARDS", "3"},
        {"TEST_SHARD_INDEX", "1"},
        {"GTEST_TOTAL_SHARDS", "3"},
        {"GTEST_SHARD_INDEX", "x"}},
       "error: invalid value 'x' in GTEST_SHARD_INDEX: expected a whole number from 0"},
  };
  // The environment is printed on failure, since rows have no description.
  for (const auto& row : rows) {
    const EngineEnvironment env = env_of(row.env);
    EXPECT_EQ(outcome([&] { return shard_from_environment(env); }), row.expected)
        << testing::PrintToString(row.env);
  }
}

// K counts from 1, so "count:3/3" is index 2 of 3.
TEST(ParsePartition, TakesCountKOfN) {
  EXPECT_EQ(parse_partition("count:1/3"), (Shard{.index = 0, .total = 3}));
  EXPECT_EQ(parse_partition("count:3/3"), (Shard{.index = 2, .total = 3}));
  EXPECT_EQ(parse_partition("count:1/1"), (Shard{.index = 0, .total = 1}));
  // Each value fails a different part of the form, and all give the same message with the value
  // quoted. "count:1/0" fails because K is above N, and "" fails on the prefix.
  for (const char* value :
       {"count:0/3", "count:4/3", "count:1/0", "count:0/0", "1/3", "count:1", "count:/3",
        "count:1/", "count:a/3", "count:1/3/4", "hash:1/3", "count: 1/3", "count:-1/3", ""}) {
    try {
      parse_partition(value);
      ADD_FAILURE() << value << " was taken";
    } catch (const UsageError& error) {
      EXPECT_EQ(error.what(), "invalid value '" + std::string(value) +
                                  "' for --partition: expected count:K/N, the K-th of N shards, "
                                  "with K from 1 to N");
    }
  }
}

TEST(ChooseShard, TakesThePartitionOrTheVariablesNeverBoth) {
  const std::optional<Shard> partition = Shard{.index = 1, .total = 2};
  // An empty environment has nothing to clash with, so the partition itself comes back.
  EXPECT_EQ(outcome([&] { return choose_shard(partition, {}); }), "1/2");
  // Variables that choose no shard do not stand in its way.
  const EngineEnvironment others = env_of(
      {{"TEST_SHARD_STATUS_FILE", "/s"}, {"XML_OUTPUT_FILE", "/x"}, {"TEST_SHARD_INDEX", ""}});
  EXPECT_EQ(outcome([&] { return choose_shard(partition, others); }), "1/2");
  EXPECT_EQ(outcome([&] {
              return choose_shard(
                  std::nullopt, env_of({{"GTEST_TOTAL_SHARDS", "4"}, {"GTEST_SHARD_INDEX", "3"}}));
            }),
            "3/4");
  // Each of the four shard variables alone is enough to refuse the partition, even without its
  // other half.
  for (const char* name :
       {"TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"}) {
    const EngineEnvironment env = env_of({{name, "9"}});
    EXPECT_EQ(outcome([&] { return choose_shard(partition, env); }),
              "error: --partition and " + std::string(name) +
                  "='9' both choose a shard: give one of them, or set the variable empty");
  }
}

TEST(ShardOf, SplitsByPositionIntoDisjointPartsThatMakeTheWhole) {
  EXPECT_EQ(shard_of<int>(std::vector{10, 11, 12, 13, 14}, {.index = 0, .total = 2}),
            (std::vector{10, 12, 14}));
  EXPECT_EQ(shard_of<int>(std::vector{10, 11, 12, 13, 14}, {.index = 1, .total = 2}),
            (std::vector{11, 13}));
  // An index past the last item gives an empty shard, not an error.
  EXPECT_EQ(shard_of<int>(std::vector{10, 11}, {.index = 2, .total = 3}), std::vector<int>{});
  EXPECT_EQ(shard_of<int>(std::vector<int>{}, {.index = 0, .total = 1}), std::vector<int>{});
  // Every count is split into every total from 1 to 12, including totals above the count, which
  // leave some shards empty. Each item must land in exactly one shard, the one whose index equals
  // item % total.
  for (const std::size_t count : {0u, 1u, 8u, 9u, 10u}) {
    std::vector<std::size_t> items(count);
    std::iota(items.begin(), items.end(), 0);
    for (std::size_t total = 1; total <= 12; ++total) {
      std::vector<std::size_t> seen(count, 0);
      for (std::size_t index = 0; index < total; ++index) {
        for (std::size_t item : shard_of<std::size_t>(items, {.index = index, .total = total})) {
          ++seen[item];
          EXPECT_EQ(item % total, index);
        }
      }
      EXPECT_EQ(seen, std::vector<std::size_t>(count, 1)) << count << " in " << total;
    }
  }
}

TEST(ShardLine, CountsFromOne) {
  EXPECT_EQ(shard_line({.index = 1, .total = 3}), "shard 2 of 3");
  EXPECT_EQ(shard_line({.index = 0, .total = 1}), "shard 1 of 1");
}

TEST(StatusFiles, EachIsTouchedAndTheFirstThatFailsIsNamed) {
  std::vector<std::string> touched;
  // Paths starting with "/bad" fail as an unwritable file would, and the others are recorded in
  // the order touched.
  const auto touch = [&](const std::string& path) {
    if (path.starts_with("/bad")) throw std::runtime_error("Permission denied");
    touched.push_back(path);
  };
  EXPECT_EQ(touch_status_files({}, touch), "");
  EXPECT_TRUE(touched.empty());
  // TEST_'s file is touched before GTEST_'s whatever order the values were given in, and
  // XML_OUTPUT_FILE is never touched.
  EXPECT_EQ(touch_status_files(env_of({{"GTEST_SHARD_STATUS_FILE", "/g"},
                                       {"TEST_SHARD_STATUS_FILE", "/t"},
                                       {"XML_OUTPUT_FILE", "/x"}}),
                               touch),
            "");
  EXPECT_EQ(touched, (std::vector<std::string>{"/t", "/g"}));
  touched.clear();
  // The first file fails, so GTEST_'s is never tried. The quote in the path comes back escaped in
  // the message.
  EXPECT_EQ(touch_status_files(env_of({{"TEST_SHARD_STATUS_FILE", "/bad/it's"},
                                       {"GTEST_SHARD_STATUS_FILE", "/g"}}),
                               touch),
            "cannot write the shard status file '/bad/it\\'s' (TEST_SHARD_STATUS_FILE): "
            "Permission denied");
  EXPECT_TRUE(touched.empty());
  // An empty status variable is unset, so nothing is touched.
  EXPECT_EQ(touch_status_files(env_of({{"TEST_SHARD_STATUS_FILE", ""}}), touch), "");
  EXPECT_TRUE(touched.empty());
}

TEST(ClearedForRerun, EmptiesWhatWouldChooseAShardOrNarrowTheCasesAgain) {
  EXPECT_TRUE(cleared_for_rerun({}).empty());
  // GTEST_TOTAL_SHARDS is empty and so already unset. The status and XML files are not cleared,
  // and KIV_BINARY is dropped by the constructor.
  const EngineEnvironment env = env_of({{"TEST_TOTAL_SHARDS", "3"},
                                        {"TEST_SHARD_INDEX", "1"},
                                        {"GTEST_TOTAL_SHARDS", ""},
                                        {"GTEST_SHARD_INDEX", "1"},
                                        {"TEST_SHARD_STATUS_FILE", "/s"},
                                        {"XML_OUTPUT_FILE", "/x"},
                                        {"TESTBRIDGE_TEST_ONLY", "deliver"},
                                        {"KIV_BINARY", "/k"}});
  // The order follows the name list in cleared_for_rerun, not the order the rows were given.
  EXPECT_EQ(cleared_for_rerun(env), (platform::EnvOverrides{{"TEST_TOTAL_SHARDS", ""},
                                                            {"TEST_SHARD_INDEX", ""},
                                                            {"GTEST_SHARD_INDEX", ""},
                                                            {"TESTBRIDGE_TEST_ONLY", ""}}));
}

TEST(EngineEnvironment, ReadsOnlyItsOwnVariablesAndEmptyIsUnset) {
  std::vector<std::string> asked;
  const EngineEnvironment env =
      EngineEnvironment::read([&](std::string_view name) -> std::optional<std::string> {
        asked.emplace_back(name);
        if (name == "XML_OUTPUT_FILE") return "/x.xml";
        if (name == "TESTBRIDGE_TEST_ONLY") return "";
        return std::nullopt;
      });
  // The getter is asked once for each engine variable and for no other name.
  EXPECT_EQ(asked.size(), std::size(kEngineVariables));
  EXPECT_EQ(env.get("XML_OUTPUT_FILE"), "/x.xml");
  EXPECT_EQ(env.get("TESTBRIDGE_TEST_ONLY"), std::nullopt);
  // A name outside kEngineVariables is never kept, even when given directly.
  EXPECT_EQ(env_of({{"KIV_BINARY", "/k"}}).get("KIV_BINARY"), std::nullopt);
}

}  // namespace
}  // namespace harness
