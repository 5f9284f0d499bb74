// How long the suite takes to end once Ctrl-C is pressed while its cases'
// tools run: tools that end on it, tools that ignore it (so that only the
// kill after the grace period ends them), and tools that ignore it with a
// second Ctrl-C pressed 200 ms after the first (which kills at once); each
// with one case at a time, where the next case may start as the Ctrl-C
// comes, and with every case at once. Each round runs the suite in a
// console of this program's own, against ctrl_c_tool.exe, presses Ctrl-C
// once the tools have started (half a second after the last start), and
// times from the press to the suite's end. Given more
// than one suite, the rounds take them in turn, so that builds compared run
// back to back, interleaved.
//   ctrl_c_wall [ROUNDS [SUITE...]]   ROUNDS rounds of each row (10 unless
//                                     given); SUITE: the suite's path
//                                     (golden_kiv.exe two levels up unless
//                                     given)
// The piped cases need bash on PATH, as the suite's tests do: under wine,
// WINEPATH=Z:<build>\tests\bash_standin scripts/wine-run
// build-windows/bench/windows/ctrl_c_wall.exe
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/own_executable-windows.h"
#include "platform/path_text.h"
#include "platform/process.h"
#include "platform/testing/ctrl_c_console-windows.h"
#include "platform/unique_handle-windows.h"
#include "suite/registry.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The Ctrl-C this program presses reaches it too.
BOOL WINAPI carry_on(DWORD event) {
  return event == CTRL_C_EVENT ? TRUE : FALSE;
}

struct Row {
  const char* what;
  const char* on_ctrl_c;
  bool second_press;
  // Every case at once, or one at a time, where the next case may start as
  // the Ctrl-C comes.
  bool all_at_once;
};

std::filesystem::path own_directory() {
  const auto own = platform::own_executable_path();
  return own ? std::filesystem::path(*own).parent_path() : std::filesystem::path();
}

// Seconds from the first press to the suite's end; negative when the round
// failed, with the reason on standard error.
double time_round(const platform::test::CtrlCConsole& console, const std::string& suite,
                  const Row& row, int round) {
  const std::size_t cases = suite::registry().size();
  const std::wstring ready_name = L"Local\\golden_kiv_bench_ready_" +
                                  std::to_wstring(::GetCurrentProcessId()) + L"_" +
                                  std::to_wstring(round);
  const platform::UniqueHandle ready(::CreateSemaphoreW(nullptr, 0, 1 << 20, ready_name.c_str()));
  if (!ready) {
    std::fprintf(stderr, "ctrl_c_wall: no semaphore: %lu\n", ::GetLastError());
    return -1;
  }
  const std::string tool = platform::path_to_utf8(own_directory() / "ctrl_c_tool.exe");
  const platform::Command command{
      suite,
      {"--test-threads", row.all_at_once ? std::to_string(cases) : "1"},
      {{"KIV_BINARY", tool},
       {"GOLDEN_KIV_BENCH_READY", std::string(ready_name.begin(), ready_name.end())},
       {"GOLDEN_KIV_BENCH_ON_CTRL_C", row.on_ctrl_c}}};
  auto run = std::async(std::launch::async, [&] { return platform::run_process(command); });
  // The piped cases run the default tool under bash, never this one, so the
  // first runs are all going once no further one has started for a while.
  if (::WaitForSingleObject(ready.get(), 30 * 1000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "ctrl_c_wall: no tool started\n");
    return -1;
  }
  while (::WaitForSingleObject(ready.get(), 500) == WAIT_OBJECT_0) {
  }
  const Clock::time_point pressed = Clock::now();
  if (!console.press_ctrl_c()) return -1;
  if (row.second_press) {
    std::this_thread::sleep_for(200ms);
    if (!console.press_ctrl_c()) return -1;
  }
  try {
    const platform::CommandResult result = run.get();
    const double seconds = std::chrono::duration<double>(Clock::now() - pressed).count();
    if (static_cast<DWORD>(result.exit_code) != STATUS_CONTROL_C_EXIT) {
      std::fprintf(stderr, "ctrl_c_wall: the suite ended with %d, not as interrupted:\n%s\n",
                   result.exit_code, std::string(result.stdout_bytes.view()).c_str());
      return -1;
    }
    return seconds;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ctrl_c_wall: cannot run the suite: %s\n", error.what());
    return -1;
  }
}

std::string default_suite_path() {
  return platform::path_to_utf8(own_directory().parent_path().parent_path() / "golden_kiv.exe");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc >= 2 ? std::max(1, std::stoi(argv[1])) : 10;
  std::vector<std::string> suites(argv + std::min(argc, 2), argv + argc);
  if (suites.empty()) suites.push_back(default_suite_path());

  const platform::test::CtrlCConsole console;
  if (console.error() != 0 || !::SetConsoleCtrlHandler(carry_on, TRUE)) {
    std::fprintf(stderr, "ctrl_c_wall: no console of its own: %lu\n", console.error());
    return 1;
  }
  const Row rows[] = {
      {"end on Ctrl-C, 1 thread", "end", false, false},
      {"end on Ctrl-C, all", "end", false, true},
      {"ignore it, 1 thread", "ignore", false, false},
      {"ignore it, all", "ignore", false, true},
      {"second Ctrl-C, 1 thread", "ignore", true, false},
      {"second Ctrl-C, all", "ignore", true, true},
  };
  // times[row][suite]
  std::vector<std::vector<std::vector<double>>> times(
      std::size(rows), std::vector<std::vector<double>>(suites.size()));
  int round_number = 0;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t row = 0; row < std::size(rows); ++row) {
      for (std::size_t suite = 0; suite < suites.size(); ++suite) {
        const double seconds = time_round(console, suites[suite], rows[row], ++round_number);
        if (seconds < 0) return 1;
        times[row][suite].push_back(seconds);
      }
    }
  }
  std::printf("%zu cases, one at a time or all at once; %d rounds of each row, interleaved\n",
              suite::registry().size(), rounds);
  for (std::size_t row = 0; row < std::size(rows); ++row) {
    for (std::size_t suite = 0; suite < suites.size(); ++suite) {
      std::vector<double>& figures = times[row][suite];
      std::sort(figures.begin(), figures.end());
      std::printf("%-24s median %6.2f s, fastest %6.2f s  %s\n", rows[row].what,
                  figures[figures.size() / 2], figures.front(), suites[suite].c_str());
    }
  }
  return 0;
}
