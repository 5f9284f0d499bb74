// A command (program and arguments) as one line a person could type into a
// POSIX shell, for the report's notices and tool-run records.
#pragma once

#include <string>

#include "platform/process.h"

namespace harness {

// Each word quoted as every line a shell runs quotes it
// (platform/shell_syntax.h): unchanged when plain, else in single quotes, a
// quote in it as '\''; nothing else is changed, so a Windows path reads as
// it is. The text is not escaped for a terminal: the report escapes it as it
// escapes all text.
std::string command_text(const platform::Command& command);

}  // namespace harness
