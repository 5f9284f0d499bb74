#include "platform/arguments.h"

#include <windows.h>

#include "platform/command_line-windows.h"

namespace platform {

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  const wchar_t* line = ::GetCommandLineW();
  // Without the wide command line the narrow one is all there is.
  if (line == nullptr || *line == L'\0') return std::vector<std::string>(argv, argv + argc);
  return split_command_line(line);
}

}  // namespace platform
