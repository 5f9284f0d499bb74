#include "harness/driver.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "harness/options.h"
#include "harness/report.h"

namespace harness {

int run_main(std::span<const RunnableCase> cases, std::span<const std::string_view> args,
             const Context& context) {
  Options options;
  try {
    options = parse_options(args, context.test_threads_env, context.hardware_threads);
  } catch (const UsageError& error) {
    context.err << "error: " << error.what() << "; see --help" << std::endl;
    return kFailureStatus;
  }

  if (options.help) {
    context.out << usage_text() << std::flush;
    return 0;
  }

  std::vector<RunnableCase> selected;
  for (const RunnableCase& runnable : cases) {
    if (options.filter.selects(runnable.name)) selected.push_back(runnable);
  }

  if (options.list) {
    for (const RunnableCase& runnable : selected)
      context.out << runnable.name << '\n';
    context.out << std::flush;
    return 0;
  }

  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  Report report(context.out, context.colour, context.slow_threshold);
  report.begin(selected.size());
  std::vector<CaseResult> results;
  try {
    results = run_cases(selected, {options.threads, context.slow_threshold}, report);
  } catch (const std::exception& error) {
    // Only the harness's own failures get here, such as a thread that could
    // not be started; a case's failures are in its result.
    context.err << "error: the run stopped: " << error.what() << std::endl;
    return kFailureStatus;
  }
  report.end(results, cases.size() - selected.size(), Clock::now() - start);

  bool all_passed =
      std::all_of(results.begin(), results.end(), [](const CaseResult& r) { return r.passed; });
  return all_passed ? 0 : kFailureStatus;
}

}  // namespace harness
