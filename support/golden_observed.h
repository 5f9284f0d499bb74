// What a case's run settles about its golden files under --bless and
// --dump, the two modes in which the suite writes what it otherwise only
// reads (golden.h). The case's command tells which golden files its checks
// compare (contract.h), so one run yields all of their values, also the ones
// a check would never reach because an earlier one failed.
#pragma once

#include <string_view>

#include "platform/process.h"

namespace support {

// Right after the run of `command`, whose golden key is `key`, and before
// its checks: under --dump, writes the exit code (and the standard output
// when `compares_stdout`) into the dump directory at once, whatever the
// case's outcome will be; under --bless, offers the harness each golden file
// whose content does not already yield the observed value, for it to write
// only once the case has passed. A file that cannot be written is told to
// the harness, which fails the run; the case goes on.
//
// A run that did not exit normally (tool_command.h's abnormal_end) is never
// golden: under --dump its values are left out, and the harness told which
// and why; under --bless the case fails here, naming the run and how it
// ended, and each of its golden files is offered, never to be written, so
// that the report names it among those not blessed.
void observe_golden_values(std::string_view key, const platform::Command& command,
                           const platform::CommandResult& run, bool compares_stdout);

}  // namespace support
