// The two ways a case runs the tool: directly, or under bash when a message
// must reach the tool's standard input. Each is a platform::Command (program,
// arguments and the tool's environment) that the process layer runs as it
// is; its platform::CommandResult holds the exit code (-1 when the platform
// reports none) and both streams exactly as the tool wrote them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace support {

// HOME, USERPROFILE, QEL_HOME (the home's .qel), KIV and LIVE for a run of
// the tool at `tool` in `home`, in that order.
std::vector<std::pair<std::string, std::string>> tool_environment(
    const std::filesystem::path& home, const std::filesystem::path& tool);

// The effective tool path (KIV_BINARY is read now) with its
// tool_environment; the caller appends the arguments.
platform::Command tool_command(const std::filesystem::path& home);

// bash -c with the script, "{}" in `script_template` replaced by the default
// tool path's text; its tool_environment names the default tool too.
platform::Command piped_tool_command(const std::filesystem::path& home,
                                     std::string_view script_template);

// How a run of `command` ended, as a person reads it: as the platform words
// it (platform/termination.h), and for a run through bash with what bash's
// status says of the tool ("exited with code 139: the command was killed by
// signal 11 (SIGSEGV)").
std::string ended_text(const platform::Command& command, const platform::Termination& end);

// The same when the tool did not exit on its own, and empty when it did: a
// run that a signal ended (POSIX) or that ended with an error status
// (Windows: 0xC0000005, 0xC0000135), and a run through bash whose status is
// bash's own (126 and 127: bash could not run the tool; 128 + N: a signal
// ended it). A direct tool that exits 127 or 139 has exited. What such a
// run observed is never a golden value.
std::string abnormal_end(const platform::Command& command, const platform::Termination& end);

// Runs the command to its end and, in a case the harness runs, hands it a
// record of the run (harness/case_journal.h): also of a run an interruption
// cut short (with its output until then) and of one that could not start
// (with the program the lookup found or tried), and tells it while the run
// goes. Throws platform::Error when it cannot start.
platform::CommandResult run(const platform::Command& command);

}  // namespace support
