// A child's arguments as the one command line CreateProcessW takes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The command line that the Microsoft C runtime's parser (and
// CommandLineToArgvW) splits back into exactly `argv`. The first element is
// the program name, which that parser reads without escapes: it is always
// quoted and may not hold a double quote (platform::Error, invalid input).
// Arguments are UTF-8 (WTF-8).
std::wstring build_command_line(const std::vector<std::string>& argv);

// Whether CreateProcessW would run `program` through cmd.exe: a batch file,
// by its extension. cmd.exe reads the whole command line, the program's path
// included, with rules of its own (% expands even between quotes, & ^ and ,
// are its own characters) that no quoting undoes in every case.
bool runs_through_cmd(std::wstring_view program);

}  // namespace platform
