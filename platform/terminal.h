#pragma once

namespace platform {

// Whether the process's standard output is a terminal.
bool stdout_is_terminal();

}  // namespace platform
