// How a case fails: by throwing a harness::CaseFailure with its message, which
// ends the case there. Every check and every golden read fails through these.
#pragma once

#include <string_view>

#include "harness/message.h"

namespace support {

[[noreturn]] void fail(harness::Message message);

// The failure for an error with no message of its own: a fixed text, ": "
// and the error's diagnostic form.
[[noreturn]] void fail_with_error(std::string_view diagnostic);

}  // namespace support
