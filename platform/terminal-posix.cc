#include "platform/terminal.h"

#include <unistd.h>

namespace platform {

bool stdout_is_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}

// Nothing is changed, so nothing is put back.
struct ConsoleOutput::Saved {};

ConsoleOutput::ConsoleOutput() : colour_(stdout_is_terminal()) {}

ConsoleOutput::~ConsoleOutput() = default;

}  // namespace platform
