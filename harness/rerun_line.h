// The line a failing run's report ends with: the command that runs its
// failed and interrupted cases again, to paste into the platform's shell.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "harness/runner.h"
#include "platform/environment.h"

namespace harness {

// What the text report and standard error put before the line.
inline constexpr std::string_view kRerunIntro = "to run the failed cases again: ";

// `program` as the suite was invoked (argv[0]), --exact and the names of the
// cases that failed or were interrupted, with `env` (the suite's settings
// that were set, such as KIV_BINARY) in front, quoted for the platform's
// shell (platform/shell_line.h). No other option of the run is repeated:
// its filters would select again, and --bless would write. "" when every
// case that ran passed.
std::string rerun_line(std::string_view program, const platform::EnvOverrides& env,
                       std::span<const CaseResult> results);

}  // namespace harness
