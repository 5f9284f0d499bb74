// A case's own command, run with the checks every case makes: that the tool
// started, that its exit code is the golden one, and, when the contract says
// the case compares it, that its standard output is the golden one.
#pragma once

#include <span>
#include <string_view>

#include "support/contract.h"
#include "support/isolated_home.h"
#include "support/tool_command.h"

namespace suite {

// A direct command for `home` (KIV_BINARY is read now) with `args` appended.
platform::Command direct_command(const support::IsolatedHome& home,
                                 std::span<const std::string_view> args);

// Run `command` in `home`, hand what it observed to --bless and --dump
// (support/golden_observed.h), and check its exit code and, with
// `compares_stdout`, its standard output; each returns the run for the
// case's further checks.
platform::CommandResult run_case_command(const support::IsolatedHome& home,
                                         const contract::DirectCommand& command);
platform::CommandResult run_case_command(const support::IsolatedHome& home,
                                         const contract::PipedCommand& command);

}  // namespace suite
