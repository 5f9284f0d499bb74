/*
 * Gives the test process a console of its own with Ctrl-C processing on, and sends Ctrl-C to every
 * process on it. ReadyEvents supplies one named event per child, so the Ctrl-C is pressed only
 * after all_set has seen each child ready.
 */
#include "platform/testing/ctrl_c_console-windows.h"

#include <windows.h>

#include "platform/error.h"
#include "platform/last_error-windows.h"

namespace platform::test {

CtrlCConsole::CtrlCConsole() {
  ::FreeConsole();
  // Passing a null handler with FALSE turns Ctrl-C processing back on. A failure is kept for
  // error() rather than thrown.
  if (!::AllocConsole() || !::SetConsoleCtrlHandler(nullptr, FALSE)) error_ = ::GetLastError();
}

CtrlCConsole::~CtrlCConsole() {
  ::FreeConsole();
  ::AttachConsole(ATTACH_PARENT_PROCESS);
}

bool CtrlCConsole::press_ctrl_c() const {
  // Process group 0 sends the event to every process attached to this console.
  return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
}

ReadyEvents::ReadyEvents(int count) {
  for (int i = 0; i < count; ++i) {
    // The process id in the name keeps test processes that run at once from sharing events.
    const std::wstring name = L"Local\\golden_kiv_ctrl_c_" +
                              std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(i);
    // Auto-reset (second FALSE): a wait that succeeds clears the event for the next round.
    UniqueHandle event(::CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
    if (!event) throw last_error();
    events_.push_back(std::move(event));
    names_.emplace_back(name.begin(), name.end());
  }
}

bool ReadyEvents::all_set(std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (const UniqueHandle& event : events_) {
    // All events share one deadline, so the time left is worked out again for each.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // An overdue deadline becomes a zero wait, which still succeeds for an event that is already
    // set.
    const DWORD wait = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
    if (::WaitForSingleObject(event.get(), wait) != WAIT_OBJECT_0) return false;
  }
  return true;
}

void ReadyEvents::reset() const {
  for (const UniqueHandle& event : events_) {
    if (!::ResetEvent(event.get())) throw last_error();
  }
}

}  // namespace platform::test
