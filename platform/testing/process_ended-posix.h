// Waiting, in a test, for a process the test did not start to end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace platform::testing {

// Whether the process ends within `limit`, looked for every 10 ms. A zombie
// counts as ended: what a run's children left behind is reaped by whoever
// adopts it, which need not be the test.
inline bool process_ended(pid_t pid, std::chrono::milliseconds limit) {
  using namespace std::chrono_literals;
  for (auto waited = 0ms; waited < limit; waited += 10ms) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    if (line.substr(line.rfind(')') + 2, 1) == "Z") return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

}  // namespace platform::testing
