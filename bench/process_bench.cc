// A tool that writes a great deal to both streams at once: the runner must
// keep draining both, in linear time and about one copy of the output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/process.h"

extern char** environ;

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

// The same run with bare calls, as suite_floor makes it: three pipes,
// posix_spawn, both streams polled on this thread, waitpid. The difference
// to BM_RunProcessSmall is what the process layer adds to a run: its
// readers, the list of running children, the environment it builds.
void BM_BareRunSmall(benchmark::State& state) {
  char program[] = "/bin/true";
  char* argv[] = {program, nullptr};
  for (auto _ : state) {
    int pipes[3][2];
    for (auto& ends : pipes) {
      if (::pipe2(ends, O_CLOEXEC) != 0) state.SkipWithError("pipe2");
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipes[0][0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, pipes[1][1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, pipes[2][1], 2);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("posix_spawn");
      break;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipes[0][0]);
    ::close(pipes[0][1]);
    ::close(pipes[1][1]);
    ::close(pipes[2][1]);
    pollfd watched[2] = {{pipes[1][0], POLLIN, 0}, {pipes[2][0], POLLIN, 0}};
    int open = 2;
    char chunk[4096];
    while (open > 0) {
      if (::poll(watched, 2, -1) < 0 && errno != EINTR) break;
      for (pollfd& one : watched) {
        if (one.fd < 0 || one.revents == 0) continue;
        if (::read(one.fd, chunk, sizeof chunk) <= 0) {
          ::close(one.fd);
          one.fd = -1;
          --open;
        }
      }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}
BENCHMARK(BM_BareRunSmall)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
