#include "platform/terminal.h"

#include <unistd.h>

namespace platform {

bool stdout_is_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}

ConsoleOutput::ConsoleOutput() : colour_(stdout_is_terminal()) {}

ConsoleOutput::~ConsoleOutput() = default;

}  // namespace platform
