/*
 * Turns the engine's variables into the shard a run takes. EngineEnvironment keeps only the known
 * names with non-empty values, and every other function asks it through get. Each TEST_ or GTEST_
 * pair becomes a Shard in shard_of_pair, where a half pair or a bad number throws UsageError
 * naming the variables and values. Both pairs must agree, and choose_shard refuses --partition
 * beside any of them. The same environment also gives the status files to touch, with a failure
 * returned as text rather than thrown, and the variables a rerun line clears.
 */
#include "harness/shard.h"

#include <algorithm>
#include <exception>

#include "harness/digits.h"
#include "harness/escape.h"
#include "harness/options.h"

namespace harness {

namespace {

// One pair of variables, by name, and what the environment holds of it.
struct Pair {
  // The names are always set, while total and index are empty when the variable is unset or empty.
  std::string_view total_name;
  std::string_view index_name;
  std::optional<std::string_view> total;
  std::optional<std::string_view> index;

  // True when either half is set, so a lone half still reaches shard_of_pair and is refused rather
  // than ignored.
  bool any() const { return total || index; }
};

// Gives NAME='value', with the value escaped for display, e.g. TEST_SHARD_INDEX='3'.
std::string shown(std::string_view name, std::string_view value) {
  return std::string(name) + "=" + quoted_for_display(value);
}

// A pair given whole and well, as a shard; throws UsageError otherwise.
// `other` is the other pair, named when it holds the missing half.
Shard shard_of_pair(const Pair& pair, const Pair& other) {
  // Only pairs for which any() holds are passed here, so at least one half is set and the
  // dereference of the given half has a value.
  if (!pair.total || !pair.index) {
    const bool total_missing = !pair.total;
    const std::string_view given = total_missing ? pair.index_name : pair.total_name;
    const std::string_view missing = total_missing ? pair.total_name : pair.index_name;
    const std::string_view other_half = total_missing ? other.total_name : other.index_name;
    // With TEST_TOTAL_SHARDS=3 and GTEST_SHARD_INDEX=1, the index is missing and the other pair
    // holds its index, so the message adds that GTEST_SHARD_INDEX does not stand in for it.
    const bool other_has_it = total_missing ? other.total.has_value() : other.index.has_value();
    std::string message = shown(given, total_missing ? *pair.index : *pair.total) + " is set but " +
                          std::string(missing) + " is not";
    if (other_has_it) message += " (" + std::string(other_half) + " does not stand in for it)";
    throw UsageError(message + ": a shard needs both");
  }
  // The total is checked before the index, so a bad total is the one reported when both are bad. A
  // total of 0 is refused because the index must be below it and shard_of steps by it.
  const std::optional<std::size_t> total = parse_digits<std::size_t>(*pair.total);
  if (!total || *total == 0) {
    throw UsageError("invalid value " + quoted_for_display(*pair.total) + " in " +
                     std::string(pair.total_name) + ": expected a whole number of at least 1");
  }
  const std::optional<std::size_t> index = parse_digits<std::size_t>(*pair.index);
  if (!index) {
    throw UsageError("invalid value " + quoted_for_display(*pair.index) + " in " +
                     std::string(pair.index_name) + ": expected a whole number from 0");
  }
  // The index counts from 0, so with a total of 3 it may be 0, 1 or 2, and 3 is refused.
  if (*index >= *total) {
    throw UsageError(shown(pair.index_name, *pair.index) + " is not below " +
                     shown(pair.total_name, *pair.total) + ": the index counts from 0");
  }
  return {.index = *index, .total = *total};
}

Pair pair_of(const EngineEnvironment& env, std::string_view total_name,
             std::string_view index_name) {
  return {total_name, index_name, env.get(total_name), env.get(index_name)};
}

// Dereferences both halves, so it only serves pairs that shard_of_pair has already accepted.
std::string pair_text(const Pair& pair) {
  return shown(pair.total_name, *pair.total) + " " + shown(pair.index_name, *pair.index);
}

}  // namespace

// A name given twice keeps its last value through insert_or_assign. Empty values are never stored,
// which is what makes get treat them as unset.
EngineEnvironment::EngineEnvironment(std::span<const std::pair<std::string, std::string>> values) {
  for (const auto& [name, value] : values) {
    const bool known = std::find(std::begin(kEngineVariables), std::end(kEngineVariables), name) !=
                       std::end(kEngineVariables);
    if (known && !value.empty()) values_.insert_or_assign(name, value);
  }
}

// Asks `get` once for each name in kEngineVariables. A nullopt is left out, and an empty string is
// dropped by the constructor.
EngineEnvironment EngineEnvironment::read(
    const std::function<std::optional<std::string>(std::string_view name)>& get) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const std::string_view name : kEngineVariables) {
    if (auto value = get(name)) values.emplace_back(name, std::move(*value));
  }
  return EngineEnvironment(values);
}

std::optional<std::string_view> EngineEnvironment::get(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

// Both pairs are parsed even when the first is good, so a bad GTEST pair beside a good TEST pair
// still throws. The pairs are compared as numbers, so "03" and "3" agree. When both are set they
// are equal, so returning the TEST pair's shard loses nothing.
std::optional<Shard> shard_from_environment(const EngineEnvironment& env) {
  const Pair test = pair_of(env, kTestTotalShards, kTestShardIndex);
  const Pair gtest = pair_of(env, kGtestTotalShards, kGtestShardIndex);
  std::optional<Shard> from_test;
  std::optional<Shard> from_gtest;
  if (test.any()) from_test = shard_of_pair(test, gtest);
  if (gtest.any()) from_gtest = shard_of_pair(gtest, test);
  if (from_test && from_gtest && *from_test != *from_gtest) {
    throw UsageError(pair_text(test) + " and " + pair_text(gtest) + " ask for different shards");
  }
  return from_test ? from_test : from_gtest;
}

// The text after the first '/' must all be digits, so "count:1/3/4" fails. A missing prefix or
// slash leaves number unset, and the single check below then refuses it.
Shard parse_partition(std::string_view value) {
  constexpr std::string_view kPrefix = "count:";
  std::optional<std::size_t> number;
  std::optional<std::size_t> total;
  if (value.starts_with(kPrefix)) {
    const std::string_view rest = value.substr(kPrefix.size());
    const std::size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
      number = parse_digits<std::size_t>(rest.substr(0, slash));
      total = parse_digits<std::size_t>(rest.substr(slash + 1));
    }
  }
  // A total of 0 is caught by the number check, since number is at least 1 and so above it.
  if (!number || !total || *number == 0 || *number > *total) {
    throw UsageError("invalid value " + quoted_for_display(value) +
                     " for --partition: expected count:K/N, the K-th of N shards, with K "
                     "from 1 to N");
  }
  // Turns K into a 0-based index, e.g. "count:2/3" becomes index 1 of 3. No underflow is possible,
  // since number is at least 1 here.
  return {.index = *number - 1, .total = *total};
}

std::optional<Shard> choose_shard(const std::optional<Shard>& partition,
                                  const EngineEnvironment& env) {
  if (!partition) return shard_from_environment(env);
  // Only the four shard-choosing variables conflict. The status files, XML output and test filter
  // may sit beside --partition.
  for (const std::string_view name :
       {kTestTotalShards, kTestShardIndex, kGtestTotalShards, kGtestShardIndex}) {
    if (const auto value = env.get(name)) {
      throw UsageError("--partition and " + shown(name, *value) +
                       " both choose a shard: give one of them, or set the variable empty");
    }
  }
  return partition;
}

// Adds 1 to the index, so index 1 of 3 reads "shard 2 of 3".
std::string shard_line(Shard shard) {
  return "shard " + std::to_string(shard.index + 1) + " of " + std::to_string(shard.total);
}

// When both variables are set, both files are listed, TEST_'s first, even when they name the same
// path.
std::vector<std::pair<std::string_view, std::string>> shard_status_files(
    const EngineEnvironment& env) {
  std::vector<std::pair<std::string_view, std::string>> files;
  for (const std::string_view name : {kTestShardStatusFile, kGtestShardStatusFile}) {
    if (const auto path = env.get(name)) files.emplace_back(name, std::string(*path));
  }
  return files;
}

// Stops at the first failure, so files after it are not touched. The error is returned as text,
// with the exception's message passed through report_text.
std::string touch_status_files(const EngineEnvironment& env,
                               const std::function<void(const std::string& path)>& touch) {
  for (const auto& [name, path] : shard_status_files(env)) {
    try {
      touch(path);
    } catch (const std::exception& error) {
      return "cannot write the shard status file " + quoted_for_display(path) + " (" +
             std::string(name) + "): " + report_text(error.what());
    }
  }
  return "";
}

// Lists only the variables set to non-empty values and sets each to "". EngineEnvironment reads ""
// as unset, so the pasted line neither picks a shard nor applies the Bazel filter again.
platform::EnvOverrides cleared_for_rerun(const EngineEnvironment& env) {
  platform::EnvOverrides cleared;
  for (const std::string_view name : {kTestTotalShards, kTestShardIndex, kGtestTotalShards,
                                      kGtestShardIndex, kTestbridgeTestOnly}) {
    if (env.get(name)) cleared.emplace_back(name, "");
  }
  return cleared;
}

}  // namespace harness
