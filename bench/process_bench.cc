// A tool that writes a great deal to both streams at once: the runner must
// keep draining both, in linear time and about one copy of the output.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "platform/process.h"

namespace {

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_RunProcessLargeOutput(benchmark::State& state) {
  const auto mib = state.range(0);
  const std::string script = "head -c " + std::to_string(mib << 20) + " /dev/zero & head -c " +
                             std::to_string(mib << 20) + " /dev/zero >&2; wait";
  std::size_t captured = 0;
  for (auto _ : state) {
    const auto result = platform::run_process({"sh", {"-c", script}, {}});
    captured = result.stdout_bytes.size() + result.stderr_bytes.size();
    benchmark::DoNotOptimize(captured);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(captured));
  // Peak resident memory of the whole process so far, against the output
  // size of one run: close to 1 means about one copy was held.
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
  state.counters["output_MiB"] = static_cast<double>(captured >> 20);
}
// The work happens on the reader threads, so wall time is what counts.
BENCHMARK(BM_RunProcessLargeOutput)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_RunProcessSmall(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::run_process({"/bin/true", {}, {}}));
  }
}
BENCHMARK(BM_RunProcessSmall)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
