#include <windows.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/error.h"
#include "platform/interrupt-windows.h"
#include "platform/outside_interruptions.h"

namespace platform::detail {
namespace {

// The console calls its handlers on a thread of its own and knows no
// context to pass them, so the watch it reaches is kept here, behind a lock
// of its own. It belongs with the list of running children: one watch in a
// process, whose interruptions reach every run.
struct ConsoleWatch {
  std::mutex mutex;
  // Empty while no watch lives.
  std::function<void(Interruption)> deliver;
  // Whether on_console_event is among the console's handlers.
  bool registered = false;
  // Handlers that hold the console's thread until the process ends. The
  // console calls its handlers, and adds and removes them, under one lock of
  // its own, so while one holds, none can be added or removed.
  int holding = 0;
};

ConsoleWatch& console_watch() {
  static ConsoleWatch watch;
  return watch;
}

std::optional<Interruption> interruption_of(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return Interruption::kInterrupt;
    case CTRL_BREAK_EVENT: return Interruption::kTerminate;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: return Interruption::kHangUp;
    default: return std::nullopt;
  }
}

bool is_closing(DWORD event) {
  return event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT;
}

BOOL WINAPI on_console_event(DWORD event) {
  ConsoleWatch& watch = console_watch();
  const bool closing = is_closing(event);
  if (closing) {
    // Counted before the delivery, so that a watch going away meanwhile
    // leaves this handler registered rather than wait for it.
    const std::lock_guard lock(watch.mutex);
    ++watch.holding;
  }
  if (!deliver_console_event(event)) {
    if (closing) {
      const std::lock_guard lock(watch.mutex);
      --watch.holding;
    }
    return FALSE;
  }
  if (!closing) return TRUE;
  // Windows ends the process as soon as a handler returns from these, homes
  // and report or not. This thread therefore waits for the end the suite
  // makes itself once the runs are cleaned up and the report is out
  // (end_process_as), or for its normal exit; either ends this thread too.
  // Windows allows a few seconds for it, which the grace period fits in.
  ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

// All of it is in the file's own watch; there is no state per watch.
struct OutsideInterruptions::State {};

bool deliver_console_event(DWORD event) {
  const std::optional<Interruption> why = interruption_of(event);
  if (!why) return false;
  ConsoleWatch& watch = console_watch();
  const std::lock_guard lock(watch.mutex);
  if (!watch.deliver) return false;
  watch.deliver(*why);
  return true;
}

OutsideInterruptions::OutsideInterruptions(std::function<void(Interruption)> deliver) {
  ConsoleWatch& watch = console_watch();
  bool registered = false;
  {
    const std::lock_guard lock(watch.mutex);
    watch.deliver = std::move(deliver);
    registered = watch.registered;
  }
  // A process started with Ctrl-C turned off (as a new process group is)
  // keeps it off: the console then calls no handler for it, this one
  // included.
  if (!registered && !::SetConsoleCtrlHandler(on_console_event, TRUE)) {
    const DWORD error = ::GetLastError();
    const std::lock_guard lock(watch.mutex);
    watch.deliver = nullptr;
    throw Error::os(static_cast<int>(error));
  }
  const std::lock_guard lock(watch.mutex);
  watch.registered = true;
}

OutsideInterruptions::~OutsideInterruptions() {
  ConsoleWatch& watch = console_watch();
  {
    const std::lock_guard lock(watch.mutex);
    watch.deliver = nullptr;
    // A handler that holds the console's thread keeps the console's lock,
    // which removing one would wait for; left registered, it hands what
    // comes later to the default handling, having no watch to give it to.
    if (watch.holding > 0) return;
    watch.registered = false;
  }
  // A handler called from here on finds no watch and returns at once.
  ::SetConsoleCtrlHandler(on_console_event, FALSE);
}

void end_process_as(Interruption) {
  // However it came, the suite ends as a process ended by Ctrl-C does, the
  // status a shell or CI reads as an interruption. ExitProcess skips the
  // C++ streams' destructors, so what they buffer goes out first.
  std::fflush(nullptr);
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace platform::detail
