#include "harness/driver.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "harness/escape.h"
#include "harness/json_report.h"
#include "harness/junit_report.h"
#include "harness/options.h"
#include "harness/report.h"
#include "harness/shuffle.h"

namespace harness {

namespace {

// Output that did not reach its reader is a failure even when every case
// passed: a CI log or a pipe would otherwise take silence for success. The
// stream's state is sticky, so once standard output has failed, nothing more
// is written to it, even should a later file or pipe take its descriptor.
int check_written(const Context& context, std::string_view what, int status) {
  context.out.flush();
  if (context.out) return status;
  context.err << "error: could not write " << what << " to standard output" << std::endl;
  return kFailureStatus;
}

std::unique_ptr<Reporter> make_reporter(ReportFormat format, const Context& context) {
  if (format == ReportFormat::kJson) {
    return std::make_unique<JsonReport>(context.out, context.slow_threshold);
  }
  return std::make_unique<Report>(context.out, context.colour, context.slow_threshold);
}

// Passes everything on to the report and, once the report's stream has
// failed (a closed pipe, a full disk), cuts the run short: its cases would
// go on for a report nobody can read.
class WatchedReport final : public RunObserver {
 public:
  WatchedReport(Reporter& report, const Context& context) : report_(report), context_(context) {}

  void case_started(std::string_view name) override {
    report_.case_started(name);
    check();
  }
  void case_finished(const CaseResult& result) override {
    report_.case_finished(result);
    check();
  }
  void case_slow(std::string_view name) override {
    report_.case_slow(name);
    check();
  }
  void case_output_held(std::string_view name, std::string_view command,
                        std::chrono::nanoseconds waited) override {
    report_.case_output_held(name, command, waited);
    check();
  }

  // Once only: a second interruption would end the grace period at once.
  void check() {
    if (lost_ || context_.out) return;
    lost_ = true;
    if (context_.output_lost) context_.output_lost();
  }

 private:
  Reporter& report_;
  const Context& context_;
  bool lost_ = false;
};

// A home that stays is not a failure of its case, but is never left
// without a word: it may hold what the tool wrote, and it takes space.
void warn_of_leftover_homes(std::span<const CaseResult> results, std::ostream& err) {
  for (const CaseResult& result : results) {
    for (const std::string& path : result.leftover_homes) {
      err << "warning: the home of " << result.name
          << " could not be removed: " << quoted_for_display(path) << std::endl;
    }
  }
}

}  // namespace

int run_main(std::span<const Case> cases, std::span<const std::string_view> args,
             const Context& context) {
  Options options;
  try {
    options = parse_options(args, context.test_threads_env, context.hardware_threads);
  } catch (const UsageError& error) {
    context.err << "error: " << error.what() << "; see --help" << std::endl;
    return kFailureStatus;
  }

  if (options.help) {
    context.out << usage_text();
    return check_written(context, "the usage text", 0);
  }

  std::vector<Case> selected;
  for (const Case& runnable : cases) {
    if (options.filter.selects(runnable.name)) selected.push_back(runnable);
  }

  if (options.list) {
    for (const Case& runnable : selected)
      context.out << runnable.name << '\n';
    return check_written(context, "the list", 0);
  }

  std::optional<std::uint64_t> seed;
  if (options.shuffle) {
    seed = options.shuffle_seed.value_or(context.random_seed);
    shuffle_cases(selected, *seed);
  }

  if (options.junit && context.check_report_path) {
    try {
      context.check_report_path(*options.junit);
    } catch (const std::exception& error) {
      context.err << "error: cannot write the JUnit report: " << error.what() << std::endl;
      return kFailureStatus;
    }
  }

  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  std::chrono::system_clock::time_point started = std::chrono::system_clock::now();
  std::unique_ptr<Reporter> reporter = make_reporter(options.format, context);
  reporter->begin(selected.size(), seed);
  std::vector<CaseResult> results;
  try {
    WatchedReport watched(*reporter, context);
    watched.check();
    RunSettings settings{.threads = options.threads,
                         .slow_threshold = context.slow_threshold,
                         .stop_starting = context.interrupted,
                         .held_output_delay = context.held_output_delay};
    if (context.remove_again) settings.remove_again = context.remove_again;
    results = run_cases(selected, settings, watched);
  } catch (const std::exception& error) {
    // Only the harness's own failures get here, such as a thread that could
    // not be started; a case's failures are in its result.
    context.err << "error: the run stopped: " << error.what() << std::endl;
    return kFailureStatus;
  }
  Clock::duration elapsed = Clock::now() - start;
  warn_of_leftover_homes(results, context.err);
  reporter->end(results, cases.size() - selected.size(), elapsed);

  int status = 0;
  for (const CaseResult& result : results) {
    if (result.outcome != CaseOutcome::kPassed) status = kFailureStatus;
  }

  if (options.junit) {
    std::vector<std::string_view> not_started;
    for (const Case& runnable : selected) {
      const bool ran = std::any_of(results.begin(), results.end(), [&](const CaseResult& result) {
        return result.name == runnable.name;
      });
      if (!ran) not_started.push_back(runnable.name);
    }
    const JunitRun run{.results = results,
                       .started = started,
                       .elapsed = elapsed,
                       .hostname = context.hostname,
                       .shuffle_seed = seed,
                       .not_started = not_started};
    try {
      if (!context.replace_file) throw std::runtime_error("no way to write files");
      // Streamed into the file, so that no copy of the document is made.
      context.replace_file(*options.junit,
                           [&run](std::ostream& out) { write_junit_xml(out, run); });
    } catch (const std::exception& error) {
      context.err << "error: could not write the JUnit report: " << error.what() << std::endl;
      status = kFailureStatus;
    }
  }
  return check_written(context, "the report", status);
}

}  // namespace harness
