// What a case's run settles about its golden files under --bless and
// --dump, the two modes in which the suite writes what it otherwise only
// reads (golden.h). The case's command tells which golden files its checks
// compare (contract.h), so one run yields all of their values, also the ones
// a check would never reach because an earlier one failed.
#pragma once

#include <string_view>

#include "platform/process.h"

namespace support {

// Right after the run of the command with golden key `key`, and before its
// checks: under --dump, writes the exit code (and the standard output when
// `compares_stdout`) into the dump directory at once, whatever the case's
// outcome will be; under --bless, offers the harness each golden file whose
// content does not already yield the observed value, for it to write only
// once the case has passed. A file that cannot be written is told to the
// harness, which fails the run; the case goes on.
void observe_golden_values(std::string_view key, const platform::CommandResult& run,
                           bool compares_stdout);

}  // namespace support
