// How a person runs one of a case's tool runs again by hand, as the run's
// record gives it. The form is each platform's (reproduction-posix.cc,
// reproduction-windows.cc).
#pragma once

#include <string_view>

#include "harness/tool_run_record.h"
#include "platform/process.h"

namespace support {

// On POSIX, one line for sh that makes a home of the user's own (H, from
// mktemp -d unless the user puts another directory there), writes
// `settings` as its .claude/settings.json, and runs `command` with its
// overrides, every value that names a place in `home` rebased onto the
// user's, and standard input closed as the suite closes it. Everything that
// came from outside the suite is single-quoted. On Windows, the command line
// CreateProcessW gets; the variables stand in the record beside it.
harness::Reproduction reproduction(const platform::Command& command, std::string_view home,
                                   std::string_view settings);

}  // namespace support
