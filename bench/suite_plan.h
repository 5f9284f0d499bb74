// The runs the suite's cases make, for the floors that suite_wall sets
// against the suite: each case's commands as its contract fixes them, in the
// order the case runs them, with the program each starts already looked up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct PlannedRun {
  // The exit code the run must end with; none for a run whose end is not
  // judged (the setup and stop around a delivery).
  std::optional<std::int32_t> expected;
  // KIV's value (LIVE's is it and " live"), as the suite sets it.
  std::string tool_text;
  // The program's path as the suite's lookup finds it, and the arguments,
  // the first being the program as the command names it.
  std::string program;
  std::vector<std::string> argv;
};

struct PlannedCase {
  std::string name;
  std::vector<PlannedRun> runs;
};

// The registry's cases in its order. Nothing, having said why on standard
// error, when a case of the registry has no runs here or the other way
// round, so that a new case cannot go untimed.
std::optional<std::vector<PlannedCase>> suite_plan();

}  // namespace bench
