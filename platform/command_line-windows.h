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

// The arguments CommandLineToArgvW splits `line` into, as UTF-8 (WTF-8), by
// its rules: the program name up to the first blank or inside its quotes,
// taken as it stands; then 2n backslashes and a quote give n backslashes
// and open or close quotes, 2n+1 give n and a literal quote, other
// backslashes stand as they are, and inside quotes a doubled quote is a
// literal one. An empty line gives no arguments. Done here rather than
// through shell32, which costs a process a third of its start under wine.
std::vector<std::string> split_command_line(std::wstring_view line);

// Whether CreateProcessW would run `program` through cmd.exe: a batch file,
// by its extension. cmd.exe reads the whole command line, the program's path
// included, with rules of its own (% expands even between quotes, & ^ and ,
// are its own characters) that no quoting undoes in every case.
bool runs_through_cmd(std::wstring_view program);

}  // namespace platform
