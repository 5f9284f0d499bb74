// The memory a big failure costs on Windows (big_failure.h): runs each
// scenario in a child (this program again), so that the peak working set
// each child prints is that scenario's alone, against the bytes its message
// carries. About 1 means the message was held about once.
//   failure_peak [MIB]                    every scenario, MIB MiB (200 unless given)
//   failure_peak --run SCENARIO FORMATS MIB   the child: one scenario
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/big_failure.h"
#include "platform/own_executable-windows.h"
#include "platform/path_text.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/wide-windows.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;
constexpr const char* kScenarios[] = {"containment", "golden"};
constexpr const char* kFormats[] = {"text", "json", "text+junit", "json+junit"};

std::string own_path() {
  const auto path = platform::own_executable_path();
  return path ? platform::wide_to_wtf8(*path) : std::string();
}

int run_one(int scenario, int formats, std::size_t mib) {
  const platform::TempDir dir = platform::TempDir::create();
  const std::string junit = platform::path_to_utf8(dir.path() / "report.xml");
  const int status = bench::run_big_failure(static_cast<bench::BigFailure>(scenario), formats,
                                            mib * kMiB, "NUL", junit);
  if (status != 101) {
    std::fprintf(stderr, "failure_peak: the scenario did not fail as it should (%d)\n", status);
    return 1;
  }
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory)) {
    std::fprintf(stderr, "failure_peak: GetProcessMemoryInfo failed (%lu)\n", ::GetLastError());
    return 1;
  }
  const double bytes = static_cast<double>(mib * kMiB);
  std::printf("%-12s %-11s %5zu MiB: peak working set %8.1f MiB, %.2f x the bytes\n",
              kScenarios[scenario], kFormats[formats], mib,
              static_cast<double>(memory.PeakWorkingSetSize) / kMiB,
              static_cast<double>(memory.PeakWorkingSetSize) / bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--run") {
    return run_one(std::stoi(argv[2]), std::stoi(argv[3]), std::stoul(argv[4]));
  }
  const std::size_t mib = argc == 2 ? std::stoul(argv[1]) : 200;
  const std::string self = own_path();
  if (self.empty()) {
    std::fprintf(stderr, "failure_peak: cannot find its own path\n");
    return 1;
  }
  for (int scenario = 0; scenario < 2; ++scenario) {
    for (int formats = 0; formats < 4; ++formats) {
      const platform::CommandResult result = platform::run_process(
          {self,
           {"--run", std::to_string(scenario), std::to_string(formats), std::to_string(mib)},
           {}});
      const std::string out(result.stdout_bytes.view());
      const std::string err(result.stderr_bytes.view());
      std::fputs(out.c_str(), stdout);
      std::fputs(err.c_str(), stderr);
      if (result.exit_code != 0) return 1;
    }
  }
  return 0;
}
