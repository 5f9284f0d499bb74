// What the runs and temporary directories of a thread tell whoever owns the
// thread: a directory a dropped TempDir could not remove, a run whose output
// is held open after its child ended, and one whose result an interruption
// may still overtake. Each happens deep inside code that cannot be handed a
// listener (a destructor, a case that takes no arguments), so the owner
// installs one on the thread instead (the harness, on the thread of each
// case it runs). Per thread, so that each case hears
// only of its own, and no lock is needed.
#pragma once

#include <chrono>
#include <filesystem>

namespace platform {

struct Command;

// How long a run waits for output held open before its thread's listener
// hears of it, unless the listener says otherwise.
inline constexpr std::chrono::seconds kDefaultHeldOutputDelay{5};

// Hears nothing but what it overrides.
class ThreadListener {
 public:
  // A TempDir dropped on this thread left `path` behind. A destructor can
  // neither throw nor report, so this is the only word of it.
  virtual void removal_failed(const std::filesystem::path& /*path*/) noexcept {}
  // A run_process on this thread: its child has been gone for `waited`, but
  // something it started still holds its standard output or error open, and
  // the run keeps waiting. Once per run.
  virtual void output_held_open(const Command& /*command*/, std::chrono::nanoseconds /*waited*/) {}
  // How long a run on this thread waits for output held open before it says
  // so; read once per run.
  virtual std::chrono::nanoseconds held_output_delay() const noexcept {
    return kDefaultHeldOutputDelay;
  }
  // A run_process on this thread has ended with a result, but until `until`
  // an interruption may still be on its way that ended its child before the
  // suite heard of it (on Windows the console tells both at once). The run
  // does not wait for it: whoever judges the run holds the verdict until
  // then and takes an interruption that came by then (await_interruption,
  // interrupt.h) as the run's. Told only while a watch lives, where that
  // time is not zero (never on POSIX).
  virtual void run_unsettled(std::chrono::steady_clock::time_point /*until*/) {}

 protected:
  ~ThreadListener() = default;
};

// The calling thread's listener; null when none is installed.
ThreadListener* thread_listener() noexcept;

// While it lives, the calling thread's listener is `listener`; the one
// installed before it, if any, takes over again afterwards.
class ListenOnThisThread {
 public:
  explicit ListenOnThisThread(ThreadListener& listener) noexcept;
  ~ListenOnThisThread();
  ListenOnThisThread(const ListenOnThisThread&) = delete;
  ListenOnThisThread& operator=(const ListenOnThisThread&) = delete;

 private:
  ThreadListener* previous_;
};

}  // namespace platform
