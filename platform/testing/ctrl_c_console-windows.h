// Test-only: a real Ctrl-C, in a console of the test's own, to children
// that wait for it (child_probe on-ctrl-c). The Ctrl-C reaches the test and
// each child at the same moment, as a key press in the console does, so a
// child may end on it before the test's own handler has run.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/unique_handle-windows.h"

namespace platform::test {

// While it lives, the process has a console of its own, always: the Ctrl-C
// goes to every process attached to the console, and must reach none but the
// test and its children (not ctest, nor the shell it was started from).
// Ctrl-C is on for the process and, by inheritance, its children. The test's
// own output goes on to where its standard handles lead.
class CtrlCConsole {
 public:
  CtrlCConsole();
  // Back to the console the process came with, where there is one.
  ~CtrlCConsole();
  CtrlCConsole(const CtrlCConsole&) = delete;
  CtrlCConsole& operator=(const CtrlCConsole&) = delete;

  // 0 when the console is there; otherwise why it could not be made.
  unsigned long error() const { return error_; }
  // Sends Ctrl-C to every process on the console; whether it went.
  bool press_ctrl_c() const;

 private:
  unsigned long error_ = 0;
};

// Named events the children set once they wait for the Ctrl-C, so that it
// is pressed only then: one for each child, named for this process.
class ReadyEvents {
 public:
  explicit ReadyEvents(int count);

  // The name to give child_probe on-ctrl-c.
  const std::string& name(int child) const { return names_[static_cast<std::size_t>(child)]; }
  // Whether every child has set its event within `limit`; each is reset by
  // the wait, for the next round.
  bool all_set(std::chrono::milliseconds limit) const;
  // Resets every event, set or not: after a round in which not every child
  // started, so that the next round waits for its own children.
  void reset() const;

 private:
  std::vector<UniqueHandle> events_;
  std::vector<std::string> names_;
};

}  // namespace platform::test
