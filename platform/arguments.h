#pragma once

#include <string>
#include <vector>

namespace platform {

// The process's command-line arguments, its own name first, as UTF-8 (WTF-8
// on Windows, where main's narrow argv goes through the ANSI code page and
// loses what it cannot hold).
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace platform
