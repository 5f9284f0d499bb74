// What the Windows interruption watch lends its tests: how a console control
// event reaches it.
#pragma once

#include <windows.h>

namespace platform::detail {

// Hands the console's control event to the watch that lives, as the
// console's handler does on its own thread: Ctrl-C as an interrupt,
// Ctrl-Break as a termination request, and the console closing, the user
// logging off or the system shutting down as a hang-up. False when no watch
// lives or the event is none of these, for the default handling.
bool deliver_console_event(DWORD event);

}  // namespace platform::detail
