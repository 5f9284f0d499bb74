// What the harness adds to the time of a run: the suite's wall time against
// two floors, at 1 and at 2 threads. suite_floor.exe runs the same commands
// in the same homes with the same settings file in plain Win32 (a process
// of its own, started as the suite is); the process layer's floor runs the
// cases themselves in this process through the suite's own process layer,
// without a harness, a report or an interruption watch. The first ratio is
// what the suite costs over the bare system, the second what it costs over
// its own layer. The suite's start alone (--list) is timed against
// suite_floor.exe doing nothing, since a process costs far more under wine
// than on Windows itself. Each round times every row once, the order
// turning from round to round; the figures are medians over the rounds, a
// ratio the median of the rounds' ratios.
//   suite_wall [ROUNDS [SUITE]]   ROUNDS rounds (20 unless given); SUITE:
//                                 the suite's path (golden_kiv.exe two
//                                 levels up unless given)
// The piped cases need bash on PATH, as the suite's tests do. The runs come
// from the cases' contract (bench/suite_plan.h); a case of the registry
// without runs there stops the bench.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/suite_plan.h"
#include "harness/case.h"
#include "platform/command_line-windows.h"
#include "platform/own_executable-windows.h"
#include "platform/path_text.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/wide-windows.h"
#include "suite/registry.h"
#include "support/isolated_home.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// The cases in this process on `threads` threads, each taking the next case
// in the registry's order.
bool through_the_layer(std::size_t threads) {
  const auto cases = suite::registry();
  std::atomic<std::size_t> next = 0;
  std::atomic<bool> passed = true;
  {
    std::vector<std::jthread> workers;
    for (std::size_t i = 0; i < threads; ++i) {
      workers.emplace_back([&] {
        for (std::size_t at = next++; at < cases.size(); at = next++) {
          if (!run_case(cases[at])) passed = false;
        }
      });
    }
  }
  return passed;
}

bool run_program(const std::string& program, std::vector<std::string> args) {
  try {
    const platform::CommandResult result = platform::run_process({program, std::move(args), {}});
    if (result.exit_code == 0) return true;
    std::fprintf(stderr, "suite_wall: %s ended with %d:\n%s%s\n", program.c_str(), result.exit_code,
                 std::string(result.stdout_bytes.view()).c_str(),
                 std::string(result.stderr_bytes.view()).c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "suite_wall: cannot run %s: %s\n", program.c_str(), error.what());
  }
  return false;
}

std::filesystem::path own_directory() {
  const auto own = platform::own_executable_path();
  return own ? std::filesystem::path(*own).parent_path() : std::filesystem::path();
}

std::string default_suite_path() {
  return platform::path_to_utf8(own_directory().parent_path().parent_path() / "golden_kiv.exe");
}

// suite_floor.exe's plan (see suite_floor-windows.cc).
void write_plan(const std::filesystem::path& path, const std::vector<bench::PlannedCase>& plan) {
  std::ofstream file(path, std::ios::binary);
  file << platform::path_to_utf8(platform::system_temp_directory()) << "\n"
       << support::home_settings_text() << "\n";
  for (const bench::PlannedCase& planned : plan) {
    file << "case\n";
    for (const bench::PlannedRun& run : planned.runs) {
      file << "run\t" << (run.expected ? std::to_string(*run.expected) : "-") << "\t"
           << run.tool_text << "\t" << run.program << "\t"
           << platform::wide_to_wtf8(platform::build_command_line(run.argv)) << "\n";
    }
  }
  if (!file.flush()) throw std::runtime_error("cannot write the floor's plan");
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Row {
  std::string what;
  std::function<bool()> round;
  std::vector<double> times;
};

}  // namespace

int main(int argc, char** argv) {
  try {
    const int rounds = argc >= 2 ? std::max(1, std::stoi(argv[1])) : 20;
    const std::string suite = argc >= 3 ? argv[2] : default_suite_path();
    const std::string floor = platform::path_to_utf8(own_directory() / "suite_floor.exe");
    const auto plan = bench::suite_plan();
    if (!plan) return 1;
    std::size_t runs = 0;
    for (const bench::PlannedCase& planned : *plan)
      runs += planned.runs.size();
    const std::filesystem::path plan_path =
        platform::system_temp_directory() / ("suite_wall-plan-" + platform::random_temp_suffix());
    write_plan(plan_path, *plan);
    const std::string plan_text = platform::path_to_utf8(plan_path);

    // Three rows per thread count: the Win32 floor, the layer's floor, the
    // suite; then the two starts.
    std::vector<Row> rows;
    for (const int threads : {1, 2}) {
      const std::string count = std::to_string(threads);
      rows.push_back({"plain Win32, " + count + " thread(s)",
                      [=] {
                        return run_program(floor, {count, plan_text});
                      },
                      {}});
      rows.push_back({"process layer, " + count + " thread(s)",
                      [=] { return through_the_layer(static_cast<std::size_t>(threads)); },
                      {}});
      rows.push_back({"suite --test-threads " + count,
                      [=] {
                        return run_program(suite, {"--test-threads", count});
                      },
                      {}});
    }
    rows.push_back({"plain program start", [=] { return run_program(floor, {"0"}); }, {}});
    rows.push_back(
        {"suite --list (its start)", [=] { return run_program(suite, {"--list"}); }, {}});

    std::printf("%zu cases, %zu runs, %d rounds; suite: %s\n", suite::registry().size(), runs,
                rounds, suite.c_str());
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
      for (std::size_t i = 0; i < rows.size() && ok; ++i) {
        Row& row = rows[(i + static_cast<std::size_t>(round)) % rows.size()];
        const Clock::time_point start = Clock::now();
        ok = row.round();
        row.times.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
    }
    std::error_code ignored;
    std::filesystem::remove(plan_path, ignored);
    if (!ok) return 1;

    for (const Row& row : rows)
      std::printf("%-32s median %8.1f ms\n", row.what.c_str(), median(row.times));
    auto ratio = [&](std::size_t over, std::size_t under) {
      std::vector<double> ratios;
      for (int round = 0; round < rounds; ++round)
        ratios.push_back(rows[over].times[static_cast<std::size_t>(round)] /
                         rows[under].times[static_cast<std::size_t>(round)]);
      return median(ratios);
    };
    for (std::size_t at = 0; at < 6; at += 3) {
      std::printf("%s: over plain Win32 %.3fx, over the process layer %.3fx\n",
                  rows[at + 2].what.c_str(), ratio(at + 2, at), ratio(at + 2, at + 1));
    }
    std::printf("start: --list over a plain program %.3fx\n", ratio(7, 6));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "suite_wall: %s\n", error.what());
    return 1;
  }
}
