// The whole of a suite binary's run, from its arguments to its exit status,
// with everything it would take from the process passed in, so that tests
// can drive it with their own cases, environment and streams.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/junit_report.h"
#include "harness/reporter.h"
#include "harness/run_modes.h"
#include "harness/runner.h"
#include "harness/shard.h"

namespace harness {

// The status of a run with a failed case, or of a rejected command line.
inline constexpr int kFailureStatus = 101;

// What the suite's own entry tells the harness about the suite, as data and
// hooks: the harness itself knows nothing of the tool or of golden files.
struct SuiteDetails {
  // Appended to --help: what the suite reads (its environment variable, the
  // default tool, the golden directory). Asked for only when --help is given,
  // so that no other run pays for finding the paths it names.
  std::function<std::string()> help = {};
  // For --dump DIR, before any case runs: makes the directory ready and
  // returns it, or throws a std::exception whose what() names it and why
  // not (a file, the golden directory itself).
  std::function<std::filesystem::path(const std::string& dir)> prepare_dump_dir = {};
  // Once every case has ended: what the suite says of the run around the
  // text report's summary (the golden files --bless wrote), from the run's
  // modes and the results. Nothing is said when empty.
  std::function<ClosingWords(const RunModes& modes, std::span<const CaseResult> results)>
      closing_words = {};
  // Settings of the suite's that were set for this run (KIV_BINARY), which
  // the line that re-runs the failed cases sets again.
  std::vector<std::pair<std::string, std::string>> rerun_environment = {};
};

struct Context {
  // GOLDEN_KIV_TEST_THREADS, when set.
  std::optional<std::string> test_threads_env = {};
  // What a test engine set: the shard to run, where Bazel wants the JUnit
  // report, Bazel's test filter (shard.h).
  EngineEnvironment engine_env = {};
  // std::thread::hardware_concurrency(): 0 when unknown.
  unsigned hardware_threads = 0;
  // Whether --color auto gives colour (colour.h).
  bool colour = false;
  std::chrono::nanoseconds slow_threshold = std::chrono::seconds(60);
  std::ostream& out;
  std::ostream& err;
  // The seed of --shuffle when no --shuffle-seed is given.
  std::uint64_t random_seed = 0;
  // For the JUnit report; empty when unknown.
  std::string hostname = {};
  // Writes what the writer writes to its stream to the file at path, so that
  // a reader sees either the old file or the new one, never a part; throws on
  // failure. Needed only for --junit.
  std::function<void(const std::string& path, const std::function<void(std::ostream&)>& write)>
      replace_file = {};
  // Throws when no report can be written to path (a directory), so that the
  // run is refused before any case starts. Never called when empty.
  std::function<void(const std::string& path)> check_report_path = {};
  // Creates the file at path, or sets its time, for the shard status files;
  // throws on failure. Needed only when a shard is asked for.
  std::function<void(const std::string& path)> touch_file = {};
  // Whether the run is being cut short (an interruption came): no further
  // case starts. Never when empty.
  std::function<bool()> stop_starting = {};
  // Called once when the report can no longer be written, to cut the run
  // short as an interruption would; the run then ends with kFailureStatus.
  std::function<void()> output_lost = {};
  // What identifies the run beyond the harness's own options (the tool's
  // path, say), as the JUnit report's first properties.
  RunProperties run_properties = {};
  // Tries again to remove a home a case could not remove; the platform's
  // removal when empty. A seam for tests.
  std::function<bool(const std::filesystem::path&)> remove_again = {};
  // The suite's path as it was invoked (argv[0]), for the line that re-runs
  // the failed cases; no such line when empty.
  std::string program = {};
  SuiteDetails suite = {};
};

// args are the arguments after the program name. The report, the list and
// the usage text go to context.out; a rejected command line gets one line on
// context.err and runs nothing, as does output that could not be written.
// Returns 0, or kFailureStatus.
int run_main(std::span<const Case> cases, std::span<const std::string_view> args,
             const Context& context);

}  // namespace harness
