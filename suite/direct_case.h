// The skeleton of a case that runs one direct command: isolated home, the
// command with its arguments, the launch check and the exit-code check.
#pragma once

#include <span>
#include <string_view>

#include "support/isolated_home.h"
#include "support/tool_command.h"

namespace suite {

struct DirectCase {
  std::string_view key;
  std::span<const std::string_view> args;
  std::string_view launch_message;
  std::string_view exit_code_message;
};

// A direct command for `home` (KIV_BINARY is read now) with `args` appended.
support::ToolCommand direct_command(const support::IsolatedHome& home,
                                    std::span<const std::string_view> args);

// Runs the case's command in `home` and checks its exit code; returns the
// run for the case's further checks.
support::ToolRun run_direct_case(const support::IsolatedHome& home, const DirectCase& row);

}  // namespace suite
