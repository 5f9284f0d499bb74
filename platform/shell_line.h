// One line for a person to paste into the platform's usual shell: a command
// with variables set for it alone. POSIX: the sh line every line a shell
// runs is quoted as (shell_syntax.h); Windows: a cmd.exe line, since that is
// the shell a Windows console starts in.
#pragma once

#include <span>
#include <string>

#include "platform/environment.h"

namespace platform {

// `words` (the program first) run with `env` set, as UTF-8:
//   POSIX:   KIV_BINARY='/opt/my kiv' ./golden_kiv --exact golden_setup
//   Windows: set KIV_BINARY=C:\my kiv\kiv.exe&& "C:\b\golden_kiv.exe" --exact golden_setup
// Every value and word reaches the program as it is, whatever characters it
// holds (cmd.exe's `&`, `^`, `%` included), so that pasting the line can
// never run anything else. On Windows a value or word with a line break (or
// a NUL) cannot be typed into cmd.exe as part of one line: the result is
// then empty, no line at all.
std::string shell_line(const EnvOverrides& env, std::span<const std::string> words);

// Whether shell_line writes for sh (POSIX) rather than cmd.exe (Windows).
extern const bool kShellLineIsSh;

}  // namespace platform
