// Building a Windows command line that the Microsoft C runtime splits back
// into exactly the arguments it was made from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bash_standin {

// `program` in quotes (the runtime reads the program name up to the next
// quote, without escapes; a Windows path holds none), then each argument,
// quoted where it must be.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& args);

}  // namespace bash_standin
