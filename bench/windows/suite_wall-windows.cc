// What the harness adds to the time of a run: the suite's wall time against
// the same cases run bare, one after another and all at once, in this
// process without a harness, a report or an interruption watch, so that
// only the tool runs (the same commands, in the same homes) and the checks
// are left. The suite's start alone (--list) is timed as well, since a
// process costs far more under wine than on Windows itself.
//   suite_wall [ROUNDS [SUITE]]   ROUNDS rounds of each (10 unless given);
//                                 SUITE: the suite's path (golden_kiv.exe
//                                 two levels up unless given)
// The piped cases need bash on PATH, as the suite's tests do.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness/case.h"
#include "platform/own_executable-windows.h"
#include "platform/path_text.h"
#include "platform/process.h"
#include "platform/wide-windows.h"
#include "suite/registry.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double fastest_ms = 0;
  double median_ms = 0;
};

Figures time_rounds(int rounds, const std::function<bool()>& round) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const Clock::time_point start = Clock::now();
    if (!round()) return {-1, -1};
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

bool run_case(const harness::Case& test_case) {
  try {
    test_case.run();
    return true;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "suite_wall: %s failed: %s\n", std::string(test_case.name).c_str(),
                 error.what());
  } catch (...) {
    std::fprintf(stderr, "suite_wall: %s failed\n", std::string(test_case.name).c_str());
  }
  return false;
}

bool bare_one_by_one() {
  for (const harness::Case& test_case : suite::registry()) {
    if (!run_case(test_case)) return false;
  }
  return true;
}

bool bare_all_at_once() {
  const auto cases = suite::registry();
  std::vector<char> passed(cases.size(), 0);
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < cases.size(); ++i)
      threads.emplace_back([&, i] { passed[i] = run_case(cases[i]); });
  }
  return std::all_of(passed.begin(), passed.end(), [](char ok) { return ok != 0; });
}

bool run_suite(const std::string& suite, std::vector<std::string> args) {
  try {
    const platform::CommandResult result = platform::run_process({suite, std::move(args), {}});
    if (result.exit_code == 0) return true;
    std::fprintf(stderr, "suite_wall: the suite ended with %d:\n%s%s\n", result.exit_code,
                 std::string(result.stdout_bytes.view()).c_str(),
                 std::string(result.stderr_bytes.view()).c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "suite_wall: cannot run the suite: %s\n", error.what());
  }
  return false;
}

std::string default_suite_path() {
  const auto own = platform::own_executable_path();
  if (!own) return "golden_kiv.exe";
  const std::filesystem::path path(*own);
  return platform::path_to_utf8(path.parent_path().parent_path().parent_path() / "golden_kiv.exe");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc >= 2 ? std::max(1, std::stoi(argv[1])) : 10;
  const std::string suite = argc >= 3 ? argv[2] : default_suite_path();
  const std::string all = std::to_string(suite::registry().size());

  struct Row {
    const char* what;
    std::function<bool()> round;
  };
  const Row rows[] = {
      {"bare, one case after another", bare_one_by_one},
      {"suite --test-threads 1",
       [&] {
         return run_suite(suite, {"--test-threads", "1"});
       }},
      {"bare, every case at once", bare_all_at_once},
      {"suite, every case at once",
       [&] {
         return run_suite(suite, {"--test-threads", all});
       }},
      {"suite --list (its start alone)", [&] { return run_suite(suite, {"--list"}); }},
  };
  std::printf("%zu cases, %d rounds each; suite: %s\n", suite::registry().size(), rounds,
              suite.c_str());
  for (const Row& row : rows) {
    const Figures figures = time_rounds(rounds, row.round);
    if (figures.median_ms < 0) return 1;
    std::printf("%-32s median %7.1f ms, fastest %7.1f ms\n", row.what, figures.median_ms,
                figures.fastest_ms);
  }
  return 0;
}
