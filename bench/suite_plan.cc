/*
 * Lists, for every registered case, the processes its contract makes it start, in order. steps()
 * is a table keyed by each case name without its "golden_" prefix; suite_plan first checks that
 * the table and the registry name the same keys both ways, then looks up each program path once
 * and turns every Step into a PlannedRun. A case's own direct or piped command is judged against
 * its golden exit code, and a run beside it is not judged.
 */
#include "bench/suite_plan.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <span>
#include <string_view>

#include "platform/path_text.h"
#include "platform/process.h"
#include "suite/registry.h"
#include "support/contract.h"
#include "support/golden.h"
#include "support/tool_command.h"
#include "support/tool_path.h"

namespace bench {
namespace {

// One run of a case: its own command (judged against the golden exit code)
// or one beside it.
struct Step {
  // At most one pointer is set; a Step with both null is a beside run that reads beside_args.
  const contract::DirectCommand* direct = nullptr;
  const contract::PipedCommand* piped = nullptr;
  std::span<const std::string_view> beside_args;
};

Step own(const contract::DirectCommand& command) {
  return {&command, nullptr, {}};
}
Step own(const contract::PipedCommand& command) {
  return {nullptr, &command, {}};
}
Step beside(std::span<const std::string_view> args) {
  return {nullptr, nullptr, args};
}

struct Steps {
  std::string_view key;
  std::vector<Step> steps;
};

// Each case's runs in the order it makes them (suite/*_cases.cc).
std::vector<Steps> steps() {
  namespace c = contract;
  // A delivery is the one case with runs beside its own: setup first, then its command, then stop.
  return {
      {c::cleanup_session_empty::kKey, {own(c::cleanup_session_empty::kCommand)}},
      {c::deliver::kKey,
       {beside(c::deliver::kSetupArgs), own(c::deliver::kCommand), beside(c::deliver::kStopArgs)}},
      {c::deliver_no_target::kKey, {own(c::deliver_no_target::kCommand)}},
      {c::list_empty::kKey, {own(c::list_empty::kCommand)}},
      {c::session_resume_empty::kKey, {own(c::session_resume_empty::kCommand)}},
      {c::setup::kKey, {own(c::setup::kCommand)}},
      {c::stop_all::kKey, {own(c::stop_all::kCommand)}},
      {c::stop_nonexistent::kKey, {own(c::stop_nonexistent::kCommand)}},
      {c::unknown_cmd::kKey, {own(c::unknown_cmd::kCommand)}},
  };
}

// substr drops the first seven characters without comparing them, so "golden_setup" gives "setup",
// and a name shorter than the prefix would throw.
constexpr std::string_view kPrefix = "golden_";

}  // namespace

std::optional<std::vector<PlannedCase>> suite_plan() {
  const std::vector<Steps> planned = steps();
  // Linear search; returns planned.end() when no entry has the key.
  auto planned_for = [&](std::string_view key) {
    return std::find_if(planned.begin(), planned.end(),
                        [&](const Steps& entry) { return entry.key == key; });
  };
  std::set<std::string_view> registered;
  bool agree = true;
  // Every mismatch is reported in both loops before giving up, so one run names them all.
  for (const harness::Case& test_case : suite::registry()) {
    const std::string_view key = std::string_view(test_case.name).substr(kPrefix.size());
    registered.insert(key);
    if (planned_for(key) == planned.end()) {
      std::fprintf(stderr, "suite_wall: %s has no runs in the plan\n",
                   std::string(test_case.name).c_str());
      agree = false;
    }
  }
  for (const Steps& entry : planned) {
    if (registered.count(entry.key) == 0) {
      std::fprintf(stderr, "suite_wall: the plan's %s is no case of the registry\n",
                   std::string(entry.key).c_str());
      agree = false;
    }
  }
  if (!agree) return std::nullopt;

  // Direct runs use the effective tool, while piped runs get the default tool's text.
  const std::string tool = platform::path_to_utf8(support::effective_tool_path());
  const std::string tool_text = support::tool_path_text(support::effective_tool_path());
  const std::string default_text = support::tool_path_text(support::default_tool_path());
  // Each program is looked up once here instead of for each run.
  const std::string tool_path = platform::program_path(platform::Command{tool, {}, {}});
  const std::string bash_path = platform::program_path(platform::Command{"bash", {}, {}});
  std::vector<PlannedCase> cases;
  for (const harness::Case& test_case : suite::registry()) {
    const std::string_view key = std::string_view(test_case.name).substr(kPrefix.size());
    PlannedCase planned_case{std::string(test_case.name), {}};
    const std::int32_t expected = support::expected_exit_code(key);
    // The lookup cannot miss here, since the agreement check above returned early for any key
    // without an entry.
    for (const Step& step : planned_for(key)->steps) {
      if (step.piped) {
        // The script as the suite writes it; the home plays no part in it.
        const platform::Command piped = support::piped_tool_command({}, step.piped->script);
        PlannedRun run{expected, default_text, bash_path, {piped.program}};
        run.argv.insert(run.argv.end(), piped.args.begin(), piped.args.end());
        planned_case.runs.push_back(std::move(run));
        continue;
      }
      const auto args = step.direct ? step.direct->args : step.beside_args;
      // Beside runs keep no expected code; only a direct command takes the case's.
      PlannedRun run{std::nullopt, tool_text, tool_path, {tool}};
      if (step.direct) run.expected = expected;
      run.argv.insert(run.argv.end(), args.begin(), args.end());
      planned_case.runs.push_back(std::move(run));
    }
    cases.push_back(std::move(planned_case));
  }
  return cases;
}

}  // namespace bench
