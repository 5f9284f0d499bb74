// The command line of a suite binary, and the environment variable that
// stands in for --test-threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "harness/selection.h"
#include "harness/shard.h"

namespace harness {

// pretty: a line a case; terse: a character a case; json: libtest's event
// stream; junit: the JUnit document alone, once the run ends.
enum class ReportFormat { kPretty, kTerse, kJson, kJunit };

enum class ColourChoice { kAuto, kAlways, kNever };

struct Options {
  CaseFilter filter;
  // --partition count:K/N: run only that shard of the selected cases.
  std::optional<Shard> partition;
  bool list = false;
  bool help = false;
  // How many cases may run at once; always at least 1.
  std::size_t threads = 1;
  ReportFormat format = ReportFormat::kPretty;
  // Where to write a JUnit XML report as well.
  std::optional<std::string> junit;
  // --shuffle, or --shuffle-seed, which implies it.
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed;
  ColourChoice colour = ColourChoice::kAuto;
  // Start no case after one has failed.
  bool fail_fast = false;
  // Show the records of passing cases' tool runs too.
  bool show_output = false;
  // Show each tool run's record as the run ends.
  bool nocapture = false;
  // Each text result line gives the case's time too.
  bool report_time = false;
  // Leave a failing (or cut short) case's homes in place.
  bool keep_failed_homes = false;
  // --ignored: only the ignored cases, which are none; --include-ignored:
  // those as well as the others, which is all of them.
  bool ignored_only = false;
  bool include_ignored = false;
  // The JUnit report's suite name and every case's classname.
  std::string suite_name = "golden_kiv";
  // --bless: write the golden files from what the runs observed, for the
  // cases that pass. --dump DIR: write every observed value into DIR.
  bool bless = false;
  std::optional<std::string> dump;
};

// A command line, or a GOLDEN_KIV_TEST_THREADS value, that cannot be used.
// what() is one line naming the fault, without a prefix.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the arguments that follow the program name. The thread count comes
// from --test-threads, else from threads_env (GOLDEN_KIV_TEST_THREADS),
// else from hardware_threads, where 0 means unknown and gives 1. threads_env
// is only checked when it is the source of the count, and not for --help,
// which must work whatever the environment holds. Throws UsageError.
Options parse_options(std::span<const std::string_view> args,
                      const std::optional<std::string>& threads_env, unsigned hardware_threads);

// The text printed for --help.
std::string_view usage_text();

}  // namespace harness
