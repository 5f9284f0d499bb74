// A command (program and arguments) as one line a person could type into a
// POSIX shell, for the report's notices and tool-run records.
#pragma once

#include <string>
#include <string_view>

#include "platform/process.h"

namespace harness {

// Each word that is not plain to a shell (platform/shell_syntax.h) is put in
// single quotes, a quote in it as '\''; nothing else is changed, so a
// Windows path reads as it is. The text is not escaped for a terminal: the
// report escapes it as it escapes all text.
std::string command_text(const platform::Command& command);

// One word as above: unchanged when plain, else single-quoted.
std::string shell_word(std::string_view text);

}  // namespace harness
