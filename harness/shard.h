// Spreading a run over machines as GoogleTest's sharding protocol does,
// which Bazel adopted: the engine (Bazel, a CI matrix, a driver of its own)
// starts one process per shard and tells each which one it is, through the
// environment or with --partition; the process runs every total-th case of
// its selection and touches a status file to say it knows the protocol.
// The other variables a Bazel test reads (its report file, its filter) are
// here too, since they come from the same engine.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/environment.h"

namespace harness {

// Which shard a run is: index counts from 0, and is below total.
struct Shard {
  std::size_t index = 0;
  std::size_t total = 1;

  bool operator==(const Shard&) const = default;
};

// Bazel's names, then GoogleTest's.
inline constexpr std::string_view kTestTotalShards = "TEST_TOTAL_SHARDS";
inline constexpr std::string_view kTestShardIndex = "TEST_SHARD_INDEX";
inline constexpr std::string_view kTestShardStatusFile = "TEST_SHARD_STATUS_FILE";
inline constexpr std::string_view kGtestTotalShards = "GTEST_TOTAL_SHARDS";
inline constexpr std::string_view kGtestShardIndex = "GTEST_SHARD_INDEX";
inline constexpr std::string_view kGtestShardStatusFile = "GTEST_SHARD_STATUS_FILE";
// Where Bazel wants the JUnit report, and its --test_filter.
inline constexpr std::string_view kXmlOutputFile = "XML_OUTPUT_FILE";
inline constexpr std::string_view kTestbridgeTestOnly = "TESTBRIDGE_TEST_ONLY";

// Every variable above, for reading them from the process.
inline constexpr std::string_view kEngineVariables[] = {
    kTestTotalShards, kTestShardIndex,       kTestShardStatusFile, kGtestTotalShards,
    kGtestShardIndex, kGtestShardStatusFile, kXmlOutputFile,       kTestbridgeTestOnly,
};

// The engine's variables as the process has them. A variable set to the
// empty string counts as unset, as it does for GoogleTest, so that a line
// can switch one off with NAME= whatever the surrounding job exported.
class EngineEnvironment {
 public:
  EngineEnvironment() = default;
  // Only the names of kEngineVariables are kept.
  explicit EngineEnvironment(std::span<const std::pair<std::string, std::string>> values);
  // Reads each of kEngineVariables through `get`.
  static EngineEnvironment read(
      const std::function<std::optional<std::string>(std::string_view name)>& get);

  // The value, when it is set and not empty.
  std::optional<std::string_view> get(std::string_view name) const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// The shard the environment asks for, from TEST_TOTAL_SHARDS and
// TEST_SHARD_INDEX, else from GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX; none
// when neither pair is set. A pair is taken whole: a total without its index
// (or the reverse) is refused even when the other pair has the missing
// half, and so are two pairs that disagree. Throws UsageError, naming the
// variables and their values, for those and for a value that is not a whole
// number, a total of 0 or an index at or past the total.
std::optional<Shard> shard_from_environment(const EngineEnvironment& env);

// --partition's value, "count:K/N", K counted from 1 as cargo-nextest
// counts. Throws UsageError.
Shard parse_partition(std::string_view value);

// The run's shard: --partition's, or the environment's. Both at once are
// refused (UsageError), since neither can be taken for the other.
std::optional<Shard> choose_shard(const std::optional<Shard>& partition,
                                  const EngineEnvironment& env);

// The items whose position, modulo the total, is the index: a shard of the
// selection in registry order, so that the same selection and total always
// give the same parts, disjoint and together the whole.
template <typename T>
std::vector<T> shard_of(std::span<const T> items, Shard shard) {
  std::vector<T> kept;
  for (std::size_t i = shard.index; i < items.size(); i += shard.total)
    kept.push_back(items[i]);
  return kept;
}

// What the report says of the shard, counted from 1 as --partition counts:
// "shard 2 of 3".
std::string shard_line(Shard shard);

// The status files to touch when a shard is asked for, the variable that
// names each first: TEST_SHARD_STATUS_FILE's, then GTEST_SHARD_STATUS_FILE's.
std::vector<std::pair<std::string_view, std::string>> shard_status_files(
    const EngineEnvironment& env);

// Touches each status file through `touch` (which creates the file when it
// is missing, and throws when it cannot). Returns the error for the first
// that fails, naming the variable and the path, or "" when all were
// touched.
std::string touch_status_files(const EngineEnvironment& env,
                               const std::function<void(const std::string& path)>& touch);

// The variables a line that re-runs some cases sets empty: those that are
// set and would choose a shard or narrow the selection again, so that the
// cases named run wherever the line is pasted.
platform::EnvOverrides cleared_for_rerun(const EngineEnvironment& env);

}  // namespace harness
