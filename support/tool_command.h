// The two ways a case runs the tool: directly, or under bash when a message
// must reach the tool's standard input.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace support {

// Program, arguments and environment overrides of one run of the tool; the
// process layer takes it as it is.
using ToolCommand = platform::Command;

// Exit code (-1 when the tool did not exit normally), standard output and
// standard error exactly as the tool wrote them.
using ToolRun = platform::CommandResult;

// HOME, USERPROFILE, QEL_HOME (the home's .qel), KIV and LIVE for a run of
// the tool at `tool` in `home`, in that order.
std::vector<std::pair<std::string, std::string>> tool_environment(
    const std::filesystem::path& home, const std::filesystem::path& tool);

// The effective tool path (KIV_BINARY is read now) with the environment
// block; the caller appends the arguments.
ToolCommand tool_command(const std::filesystem::path& home);

// bash -c with the script, "{}" in `script_template` replaced by the default
// tool path's text; the environment block names the default tool too.
ToolCommand piped_tool_command(const std::filesystem::path& home, std::string_view script_template);

// Runs the command to its end and, in a case the harness runs, hands it a
// record of the run (harness/case_journal.h). Throws platform::Error when it
// cannot start.
ToolRun run(const ToolCommand& command);

}  // namespace support
