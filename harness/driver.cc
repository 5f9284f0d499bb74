#include "harness/driver.h"

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/escape.h"
#include "harness/fan_out_report.h"
#include "harness/json_report.h"
#include "harness/junit_report.h"
#include "harness/list.h"
#include "harness/options.h"
#include "harness/report.h"
#include "harness/rerun_line.h"
#include "harness/selection.h"
#include "harness/shard.h"
#include "harness/shuffle.h"
#include "platform/path_text.h"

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

bool colour_chosen(ColourChoice choice, const Context& context) {
  switch (choice) {
    case ColourChoice::kAlways: return true;
    case ColourChoice::kNever: return false;
    case ColourChoice::kAuto: break;
  }
  return context.colour;
}

// The report on standard output, in the chosen format.
std::unique_ptr<Reporter> console_report(const Options& options, const Context& context,
                                         const JunitDetails& junit, std::optional<Shard> shard) {
  switch (options.format) {
    case ReportFormat::kJson:
      return std::make_unique<JsonReport>(context.out, context.err, options.show_output, shard);
    case ReportFormat::kJunit:
      return std::make_unique<JunitReport>(
          [&context](const JunitReport::Render& render) { render(context.out); }, junit,
          &context.err);
    case ReportFormat::kPretty:
    case ReportFormat::kTerse: break;
  }
  return std::make_unique<Report>(context.out,
                                  ReportStyle{.colour = colour_chosen(options.colour, context),
                                              .terse = options.format == ReportFormat::kTerse,
                                              .show_output = options.show_output,
                                              .nocapture = options.nocapture,
                                              .report_time = options.report_time,
                                              .one_at_a_time = options.threads == 1},
                                  context.slow_threshold);
}

// The --junit file, put in place whole once the run ends. A file that
// cannot be written makes the run a failure: `failed` is then set.
std::unique_ptr<Reporter> junit_file_report(const std::string& path, const Context& context,
                                            const JunitDetails& junit, bool& failed) {
  return std::make_unique<JunitReport>(
      [&context, path, &failed](const JunitReport::Render& render) {
        try {
          if (!context.replace_file) throw std::runtime_error("no way to write files");
          context.replace_file(path, render);
        } catch (const std::exception& error) {
          context.err << "error: could not write the JUnit report: " << error.what() << std::endl;
          failed = true;
        }
      },
      junit);
}

// The caller's properties, then what selected and ordered the cases.
RunProperties run_properties(const Options& options, const Context& context,
                             std::optional<std::uint64_t> seed, std::optional<Shard> shard) {
  RunProperties properties = context.run_properties;
  for (const std::string& pattern : options.filter.patterns)
    properties.emplace_back("filter", pattern);
  for (const std::string& pattern : options.filter.skips)
    properties.emplace_back("skip", pattern);
  if (options.filter.required) properties.emplace_back("test_filter", *options.filter.required);
  if (options.filter.exact) properties.emplace_back("exact", "true");
  if (options.ignored_only) properties.emplace_back("ignored", "true");
  if (seed) properties.emplace_back("shuffle_seed", std::to_string(*seed));
  if (shard) {
    properties.emplace_back("shard", std::to_string(shard->index + 1));
    properties.emplace_back("shard_count", std::to_string(shard->total));
  }
  return properties;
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
    failed_ |= result.outcome == CaseOutcome::kFailed;
    report_.case_finished(result);
    check();
  }
  void case_tool_run(std::string_view name, const ToolRunRecord& record) override {
    report_.case_tool_run(name, record);
    check();
  }
  void case_slow(std::string_view name, const RunningCommand* running = nullptr) override {
    report_.case_slow(name, running);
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

  bool any_failed() const { return failed_; }

 private:
  Reporter& report_;
  const Context& context_;
  bool lost_ = false;
  bool failed_ = false;
};

// A home that stays is not a failure of its case, but is never left
// without a word: it may hold what the tool wrote, and it takes space.
void warn_of_case_warnings(std::span<const CaseResult> results, std::ostream& err) {
  for (const CaseResult& result : results) {
    for (const std::string& text : result.warnings)
      err << "warning: " << result.name << ": " << report_text(text) << std::endl;
  }
}

void warn_of_leftover_homes(std::span<const CaseResult> results, std::ostream& err) {
  for (const CaseResult& result : results) {
    for (const std::string& path : result.leftover_homes) {
      err << "warning: the home of " << result.name
          << " could not be removed: " << quoted_for_display(path) << std::endl;
    }
  }
}

// No case is ignored, so --ignored selects none.
std::vector<Case> select_cases(std::span<const Case> cases, const Options& options) {
  std::vector<Case> selected;
  for (const Case& test_case : cases) {
    if (!options.ignored_only && options.filter.selects(test_case.name)) {
      selected.push_back(test_case);
    }
  }
  return selected;
}

// A JUnit path that can never be written is refused before any case runs.
bool junit_path_usable(const Options& options, const Context& context) {
  if (!options.junit || !context.check_report_path) return true;
  try {
    context.check_report_path(*options.junit);
    return true;
  } catch (const std::exception& error) {
    context.err << "error: cannot write the JUnit report: " << error.what() << std::endl;
    return false;
  }
}

struct Execution {
  std::vector<CaseResult> results;
  bool stopped_by_failure = false;
  std::chrono::steady_clock::duration elapsed{};
};

// Runs the selected cases, reporting each as it goes. Throws only for the
// harness's own failures, such as a thread that could not be started.
Execution execute(std::span<const Case> selected, const Options& options, const Context& context,
                  Reporter& reporter) {
  const auto start = std::chrono::steady_clock::now();
  Execution execution;
  WatchedReport watched(reporter, context);
  watched.check();
  auto stop_starting = [&] {
    if (context.stop_starting && context.stop_starting()) return true;
    execution.stopped_by_failure = options.fail_fast && watched.any_failed();
    return execution.stopped_by_failure;
  };
  RunSettings settings{.threads = options.threads,
                       .slow_threshold = context.slow_threshold,
                       .stop_starting = stop_starting};
  if (context.remove_again) settings.remove_again = context.remove_again;
  execution.results = run_cases(selected, settings, watched);
  execution.elapsed = std::chrono::steady_clock::now() - start;
  return execution;
}

// The cases start in the order given, so those not run are the last.
// Each case that did not pass gets its way to run it again by hand, now
// that the report is being written: what it reads (the golden values) is as
// the report's run leaves it. A case that cannot tell one gets none.
void add_reproductions(std::span<const Case> selected, std::span<CaseResult> results) {
  for (CaseResult& result : results) {
    if (result.outcome == CaseOutcome::kPassed) continue;
    for (const Case& one : selected) {
      if (one.name != result.name || !one.reproduction) continue;
      try {
        result.reproduction = one.reproduction();
      } catch (const std::exception&) {
        result.reproduction.clear();
      }
      break;
    }
  }
}

std::vector<std::string_view> names_not_run(std::span<const Case> selected,
                                            const Execution& execution) {
  std::vector<std::string_view> not_run;
  for (std::size_t i = execution.results.size(); i < selected.size(); ++i)
    not_run.push_back(selected[i].name);
  return not_run;
}

// A FILTER or --skip that matches no case is most likely a typo; a run
// that selects nothing passes, so it would otherwise pass unseen.
void warn_of_unmatched_patterns(std::span<const Case> cases, const CaseFilter& filter,
                                std::ostream& err) {
  std::vector<std::string_view> names;
  for (const Case& test_case : cases)
    names.push_back(test_case.name);
  auto warn = [&](const std::string& pattern, bool skip) {
    if (matches_any_case(pattern, names, filter.exact)) return;
    err << "warning: " << report_text(unmatched_pattern_warning(pattern, names, filter.exact, skip))
        << '\n';
  };
  for (const std::string& pattern : filter.patterns)
    warn(pattern, false);
  for (const std::string& pattern : filter.skips)
    warn(pattern, true);
  if (filter.required && !matches_any_case(*filter.required, names, filter.exact)) {
    err << "warning: " << kTestbridgeTestOnly << ": "
        << report_text(unmatched_pattern_warning(*filter.required, names, filter.exact, false))
        << '\n';
  }
  err.flush();
}

// The run's modes, with --dump's directory made ready before any case runs;
// nothing when the suite cannot have one. Errors are told on `err`.
std::optional<RunModes> run_modes_of(const Options& options, const Context& context) {
  RunModes modes{.bless = options.bless, .keep_failed_homes = options.keep_failed_homes};
  if (!options.dump) return modes;
  try {
    if (!context.suite.prepare_dump_dir) throw std::runtime_error("this suite has nothing to dump");
    modes.dump_dir = context.suite.prepare_dump_dir(*options.dump);
    return modes;
  } catch (const std::exception& error) {
    context.err << "error: cannot dump into " << quoted_for_display(*options.dump) << ": "
                << report_text(error.what()) << std::endl;
    return std::nullopt;
  }
}

// A write a case offered or was asked for (a golden or dump file) that could
// not be made fails the run: the user asked for it, and would otherwise take
// the old file for the new.
bool report_write_errors(std::span<const CaseResult> results, std::ostream& err) {
  bool any = false;
  for (const CaseResult& result : results) {
    for (const std::string& error : result.write_errors) {
      err << "error: " << result.name << ": " << report_text(error) << std::endl;
      any = true;
    }
  }
  return any;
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
    if (context.suite.help) context.out << context.suite.help();
    return check_written(context, "the usage text", 0);
  }
  const EngineEnvironment& engine = context.engine_env;
  // A list is never split, so that a driver can list once and shard itself.
  std::optional<Shard> shard;
  try {
    if (!options.list) shard = choose_shard(options.partition, engine);
  } catch (const UsageError& error) {
    context.err << "error: " << error.what() << "; see --help" << std::endl;
    return kFailureStatus;
  }
  if (const auto test_only = engine.get(kTestbridgeTestOnly)) {
    options.filter.required = std::string(*test_only);
  }
  if (const auto xml = engine.get(kXmlOutputFile); xml && !options.junit) {
    options.junit = std::string(*xml);
  }

  warn_of_unmatched_patterns(cases, options.filter, context.err);
  std::vector<Case> selected = select_cases(cases, options);
  if (options.list) {
    write_list(selected, options.format, context.out);
    return check_written(context, "the list", 0);
  }
  // Split in registry order, so that a shuffle reorders only within it.
  if (shard) selected = shard_of<Case>(selected, *shard);
  std::optional<std::uint64_t> seed;
  if (options.shuffle) {
    seed = options.shuffle_seed.value_or(context.random_seed);
    shuffle_cases(selected, *seed);
  }
  if (!junit_path_usable(options, context)) return kFailureStatus;
  const std::optional<RunModes> modes = run_modes_of(options, context);
  if (!modes) return kFailureStatus;
  // Last before the run, so that a run refused for another reason does not
  // say it took part; an empty shard touches them too.
  if (shard) {
    const std::string error = touch_status_files(engine, context.touch_file);
    if (!error.empty()) {
      context.err << "error: " << error << std::endl;
      return kFailureStatus;
    }
  }

  const JunitDetails junit{.started = std::chrono::system_clock::now(),
                           .hostname = context.hostname,
                           .suite_name = options.suite_name,
                           .properties = run_properties(options, context, seed, shard)};
  bool junit_file_failed = false;
  FanOutReport reporter;
  reporter.add(console_report(options, context, junit, shard));
  if (options.junit) {
    reporter.add(junit_file_report(*options.junit, context, junit, junit_file_failed));
  }
  reporter.begin(selected.size(), seed);
  Execution execution;
  try {
    // Fixed before the first case starts, and cleared once every case's
    // thread has been joined.
    const RunModesScope modes_scope(*modes);
    execution = execute(selected, options, context, reporter);
  } catch (const std::exception& error) {
    // A case's failures are in its result; only the harness's own get here.
    context.err << "error: the run stopped: " << error.what() << std::endl;
    return kFailureStatus;
  }
  warn_of_case_warnings(execution.results, context.err);
  warn_of_leftover_homes(execution.results, context.err);
  add_reproductions(selected, execution.results);
  ClosingWords suite_words = context.suite.closing_words
                                 ? context.suite.closing_words(*modes, execution.results)
                                 : ClosingWords{};
  for (const std::string& warning : suite_words.warnings) {
    context.err << "warning: " << report_text(warning) << std::endl;
  }

  const std::vector<std::string_view> not_run = names_not_run(selected, execution);
  // The line must run the cases wherever it is pasted, even in a job that
  // exports a shard for all its commands.
  platform::EnvOverrides rerun_env = context.suite.rerun_environment;
  for (auto& cleared : cleared_for_rerun(engine))
    rerun_env.push_back(std::move(cleared));
  const RunEnd run{
      .results = execution.results,
      .not_run = not_run,
      .not_run_reason = not_run.empty() ? ""
                        : execution.stopped_by_failure
                            ? "--fail-fast stopped the run after a failure"
                            : "the run was interrupted",
      .filtered_out = cases.size() - selected.size(),
      .elapsed = execution.elapsed,
      .blessing = options.bless,
      .dump_dir = modes->dump_dir ? platform::path_to_utf8(*modes->dump_dir) : std::string(),
      .shard = shard,
      .suite_words = std::move(suite_words),
      .rerun = context.program.empty()
                   ? std::string()
                   : rerun_line(context.program, rerun_env, execution.results, not_run)};
  reporter.end(run);
  const bool writes_failed = report_write_errors(execution.results, context.err);
  const int status =
      count_outcomes(run).ok() && !junit_file_failed && !writes_failed ? 0 : kFailureStatus;
  return check_written(context, "the report", status);
}

}  // namespace harness
