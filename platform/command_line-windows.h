// A child's arguments as the one command line CreateProcessW takes.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The command line that the Microsoft C runtime's parser (and
// CommandLineToArgvW) splits back into exactly `argv`. The first element is
// the program name, which that parser reads without escapes: it is quoted
// when it holds blanks and may not hold a double quote (platform::Error,
// invalid input). Arguments are UTF-8 (WTF-8).
std::wstring build_command_line(const std::vector<std::string>& argv);

}  // namespace platform
