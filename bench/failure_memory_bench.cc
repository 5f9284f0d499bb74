// The memory a big failure costs (big_failure.h), each run a child process
// of its own, so that its peak resident size (from wait4) is that
// scenario's alone. peak_ratio is the peak against the N MiB the message
// carries.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "bench/big_failure.h"
#include "platform/temp_dir.h"

namespace {

using bench::BigFailure;

void BM_BigFailurePeak(benchmark::State& state) {
  const auto scenario = static_cast<BigFailure>(state.range(0));
  const int formats = static_cast<int>(state.range(1));
  const std::size_t bytes = static_cast<std::size_t>(state.range(2)) << 20;
  const platform::TempDir dir = platform::TempDir::create();
  const std::string junit = (dir.path() / "report.xml").string();
  long peak_kib = 0;
  for (auto _ : state) {
    const pid_t pid = ::fork();
    if (pid == 0)
      ::_exit(bench::run_big_failure(scenario, formats, bytes, "/dev/null", junit) == 101 ? 0 : 1);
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
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}, {200}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
