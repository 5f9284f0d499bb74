// The memory a large capture costs: runs a child (this program again) that
// writes the same number of bytes to its standard output and error at once,
// captures both as a case does, and prints the process's peak working set
// and peak commit against the bytes captured. About 1 means the capture held
// about one copy of the output.
//   capture_peak [MIB]            captures 2 x MIB MiB (256 unless given)
//   capture_peak --write MIB      the child: writes MIB MiB to each stream
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/own_executable-windows.h"
#include "platform/process.h"
#include "platform/wide-windows.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

bool write_all(HANDLE out, std::size_t bytes) {
  static const std::vector<char> block(64 * 1024, 'x');
  while (bytes > 0) {
    const auto chunk = static_cast<DWORD>(bytes < block.size() ? bytes : block.size());
    DWORD written = 0;
    if (!::WriteFile(out, block.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes -= written;
  }
  return true;
}

int write_both(std::size_t mib) {
  bool errors_ok = false;
  std::thread errors([&] { errors_ok = write_all(::GetStdHandle(STD_ERROR_HANDLE), mib * kMiB); });
  const bool output_ok = write_all(::GetStdHandle(STD_OUTPUT_HANDLE), mib * kMiB);
  errors.join();
  return output_ok && errors_ok ? 0 : 1;
}

std::string own_path() {
  const auto path = platform::own_executable_path();
  return path ? platform::wide_to_wtf8(*path) : std::string();
}

PROCESS_MEMORY_COUNTERS counters() {
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory)) {
    std::fprintf(stderr, "capture_peak: GetProcessMemoryInfo failed (%lu)\n", ::GetLastError());
    std::exit(1);
  }
  return memory;
}

double mib_of(std::size_t bytes) {
  return static_cast<double>(bytes) / kMiB;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write") return write_both(std::stoul(argv[2]));
  const std::size_t mib = argc == 2 ? std::stoul(argv[1]) : 256;
  const std::string self = own_path();
  if (self.empty()) {
    std::fprintf(stderr, "capture_peak: cannot find its own path\n");
    return 1;
  }
  const PROCESS_MEMORY_COUNTERS before = counters();
  const auto started = ::GetTickCount64();
  const platform::CommandResult result =
      platform::run_process({self, {"--write", std::to_string(mib)}, {}});
  const auto elapsed = ::GetTickCount64() - started;
  const PROCESS_MEMORY_COUNTERS after = counters();
  const std::size_t captured = result.stdout_bytes.size() + result.stderr_bytes.size();
  if (result.exit_code != 0 || captured != 2 * mib * kMiB) {
    std::fprintf(stderr, "capture_peak: the child ended with %d after %zu bytes\n",
                 static_cast<int>(result.exit_code), captured);
    return 1;
  }
  const double bytes = static_cast<double>(captured);
  std::printf("captured          %8.1f MiB in %llu ms\n", mib_of(captured),
              static_cast<unsigned long long>(elapsed));
  std::printf("peak working set  %8.1f MiB  %.2f x the bytes (%.2f x above the start)\n",
              mib_of(after.PeakWorkingSetSize), after.PeakWorkingSetSize / bytes,
              (after.PeakWorkingSetSize - before.WorkingSetSize) / bytes);
  std::printf("peak commit       %8.1f MiB  %.2f x the bytes (%.2f x above the start)\n",
              mib_of(after.PeakPagefileUsage), after.PeakPagefileUsage / bytes,
              (after.PeakPagefileUsage - before.PagefileUsage) / bytes);
  return 0;
}
