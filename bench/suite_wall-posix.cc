// What the suite adds to the time of its runs: its wall time against
// suite_floor, which makes the same homes with the same settings file and
// runs the same commands with nothing around them, at 1 and at 2 threads;
// and its start alone (--list) against suite_floor given nothing to run, a
// C program's start. Each round times the two sides of each pair one after
// the other, the order alternating, so that the machine's load falls on both
// alike; the figures are medians over the rounds, the ratio the median of
// the rounds' ratios. Pin it to two cores for steady figures:
//   taskset -c 2,3 build/bench/suite_wall [ROUNDS [SUITE...]]
// ROUNDS: 30 unless given; SUITE: the suite's path (build/golden_kiv unless
// given); several, such as two builds to compare, are timed in the same
// rounds against the same floor. The runs come from the cases' contract
// (suite_plan.h); a case of the registry without runs there stops the bench.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/suite_plan.h"
#include "platform/path_text.h"
#include "platform/temp_dir.h"
#include "suite/registry.h"
#include "support/isolated_home.h"

extern char** environ;

namespace {

// suite_floor's arguments for the plan's cases; `runs` counts their runs.
std::vector<std::string> floor_cases(const std::vector<bench::PlannedCase>& cases,
                                     std::size_t& runs) {
  std::vector<std::string> args;
  runs = 0;
  for (const bench::PlannedCase& planned : cases) {
    args.push_back("--case");
    for (const bench::PlannedRun& run : planned.runs) {
      ++runs;
      args.insert(args.end(), {"--run", run.expected ? std::to_string(*run.expected) : "-",
                               run.tool_text, run.program});
      // The floor starts the program by its path, which it also hands on
      // as the first argument.
      args.insert(args.end(), run.argv.begin() + 1, run.argv.end());
    }
  }
  return args;
}

struct Timed {
  double wall_ms = 0;
  double cpu_ms = 0;
};

// Starts `argv` with its standard input and output on /dev/null (the
// suite's report is not wanted) and its errors on ours, and times it to its
// end; nothing when it could not start or did not end with 0.
std::optional<Timed> time_process(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv)
    pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "suite_wall: cannot start %s: %s\n", pointers[0], std::strerror(spawned));
    return std::nullopt;
  }
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "suite_wall: %s ended with status %d; run it by hand to see why\n",
                 pointers[0], status);
    return std::nullopt;
  }
  auto ms = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
  };
  return Timed{std::chrono::duration<double, std::milli>(end - start).count(),
               ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

struct Pair {
  const char* what;
  std::string suite_path;
  std::vector<std::string> floor;
  std::vector<std::string> suite;
  std::vector<Timed> floor_times;
  std::vector<Timed> suite_times;
};

}  // namespace

int main(int argc, char** argv) {
  try {
    const int rounds = argc >= 2 ? std::max(1, std::stoi(argv[1])) : 30;
    std::vector<std::string> suites(argv + std::min(argc, 2), argv + argc);
    if (suites.empty()) suites.push_back(SUITE_WALL_SUITE);
    const auto plan = bench::suite_plan();
    if (!plan) return 1;
    std::size_t runs = 0;
    const std::vector<std::string> cases = floor_cases(*plan, runs);

    const std::vector<std::string> floor_start = {
        SUITE_WALL_FLOOR, "1", platform::path_to_utf8(platform::system_temp_directory()),
        support::home_settings_text()};
    auto floor_at = [&](const char* threads) {
      std::vector<std::string> args = floor_start;
      args[1] = threads;
      args.insert(args.end(), cases.begin(), cases.end());
      return args;
    };
    std::vector<Pair> pairs;
    for (const std::string& suite : suites) {
      pairs.push_back({"1 thread", suite, floor_at("1"), {suite, "--test-threads", "1"}, {}, {}});
      pairs.push_back({"2 threads", suite, floor_at("2"), {suite, "--test-threads", "2"}, {}, {}});
      pairs.push_back({"start (--list)", suite, floor_start, {suite, "--list"}, {}, {}});
    }

    std::printf("%zu cases, %zu runs, %d rounds\nload before: %s\n", suite::registry().size(), runs,
                rounds, load_average().c_str());
    for (int round = 0; round < rounds; ++round) {
      for (Pair& pair : pairs) {
        const bool floor_first = round % 2 == 0;
        const auto first = time_process(floor_first ? pair.floor : pair.suite);
        const auto second = time_process(floor_first ? pair.suite : pair.floor);
        if (!first || !second) return 1;
        pair.floor_times.push_back(floor_first ? *first : *second);
        pair.suite_times.push_back(floor_first ? *second : *first);
      }
    }
    std::printf("load after:  %s\n", load_average().c_str());
    const std::string* shown = nullptr;
    for (const Pair& pair : pairs) {
      if (shown == nullptr || *shown != pair.suite_path) {
        shown = &pair.suite_path;
        std::printf("\nsuite: %s\n%-16s %10s %10s %8s   %10s %10s %8s\n", shown->c_str(), "medians",
                    "floor ms", "suite ms", "ratio", "floor cpu", "suite cpu", "ratio");
      }
      std::vector<double> floor_wall, suite_wall, wall_ratio, floor_cpu, suite_cpu, cpu_ratio;
      for (std::size_t i = 0; i < pair.floor_times.size(); ++i) {
        const Timed& floor = pair.floor_times[i];
        const Timed& suite_time = pair.suite_times[i];
        floor_wall.push_back(floor.wall_ms);
        suite_wall.push_back(suite_time.wall_ms);
        wall_ratio.push_back(suite_time.wall_ms / floor.wall_ms);
        floor_cpu.push_back(floor.cpu_ms);
        suite_cpu.push_back(suite_time.cpu_ms);
        if (floor.cpu_ms > 0) cpu_ratio.push_back(suite_time.cpu_ms / floor.cpu_ms);
      }
      std::printf("%-16s %10.2f %10.2f %7.3fx   %10.2f %10.2f %7.3fx\n", pair.what,
                  median(floor_wall), median(suite_wall), median(wall_ratio), median(floor_cpu),
                  median(suite_cpu), cpu_ratio.empty() ? 0.0 : median(cpu_ratio));
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "suite_wall: %s\n", error.what());
    return 1;
  }
}
