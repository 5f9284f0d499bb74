// The memory a big failure costs, from the check that makes its message to
// the last report that writes it. Each run is a child process of its own, so
// that its peak resident size (from wait4) is that scenario's alone.
//
//   containment: a tool's standard error of N MiB without the marker, so the
//     message carries the whole text after ", got: ".
//   golden: an expected standard output of N MiB that the tool's (empty)
//     output does not match, so the message carries its byte list.
//
// Formats: 0 the text report, 1 JSON, 2 text and JUnit, 3 JSON and JUnit.
// peak_ratio is the peak against the N MiB the message carries.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/case.h"
#include "harness/driver.h"
#include "platform/replace_file.h"
#include "platform/temp_dir.h"
#include "support/checks.h"

namespace {

enum Scenario { kContainment = 0, kGolden = 1 };

void containment_case(std::size_t bytes) {
  support::ToolRun run;
  char* at = run.stderr_bytes.prepare(bytes);
  std::fill(at, at + bytes, 'x');
  run.stderr_bytes.commit(bytes);
  support::check_contains(support::stderr_text(run), "READY:testid",
                          "setup stderr should contain 'READY:testid', got: ");
}

void golden_case(std::size_t bytes) {
  const support::ToolRun run;
  support::check_bytes_equal(run.stdout_bytes, std::string(bytes, 'x'));
}

// The whole run in the child: the case on the runner's thread, then every
// report asked for, written to /dev/null and to a real JUnit file.
int run_scenario(Scenario scenario, int formats, std::size_t bytes, const std::string& junit) {
  std::ofstream out("/dev/null");
  std::ofstream err("/dev/null");
  const std::vector<harness::Case> cases = {{"golden_big", [=] {
                                               scenario == kContainment ? containment_case(bytes)
                                                                        : golden_case(bytes);
                                             }}};
  std::vector<std::string> args = {"--test-threads=1"};
  if (formats == 1 || formats == 3) args.push_back("--format=json");
  if (formats >= 2) args.push_back("--junit=" + junit);
  const std::vector<std::string_view> views(args.begin(), args.end());
  harness::Context context{
      .test_threads_env = {},
      .out = out,
      .err = err,
      .hostname = "bench",
      .replace_file =
          [](const std::string& path, const std::function<void(std::ostream&)>& write) {
            platform::replace_file(path, write);
          },
  };
  return harness::run_main(cases, views, context);
}

void BM_BigFailurePeak(benchmark::State& state) {
  const auto scenario = static_cast<Scenario>(state.range(0));
  const int formats = static_cast<int>(state.range(1));
  const std::size_t bytes = static_cast<std::size_t>(state.range(2)) << 20;
  const platform::TempDir dir = platform::TempDir::create();
  const std::string junit = (dir.path() / "report.xml").string();
  long peak_kib = 0;
  for (auto _ : state) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(run_scenario(scenario, formats, bytes, junit) == 101 ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("the scenario did not fail as it should");
      break;
    }
    peak_kib = usage.ru_maxrss;
  }
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
  state.counters["peak_ratio"] =
      static_cast<double>(peak_kib) * 1024.0 / static_cast<double>(bytes);
}
// Each iteration is a whole run; one is enough for a peak.
BENCHMARK(BM_BigFailurePeak)
    ->ArgNames({"scenario", "formats", "MiB"})
    ->ArgsProduct({{kContainment, kGolden}, {0, 1, 2, 3}, {200}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
