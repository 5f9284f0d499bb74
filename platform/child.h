// What each platform provides to run_process: starting a child on three new
// pipes, reading its output, waiting for it, and cutting it short. The
// portable part (environment, lookup, readers, the list of running
// children) lives in process.cc and running_children.cc.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/interrupt.h"
#include "platform/termination.h"

namespace platform::detail {

// The suite's read end of one of a child's output pipes, with what abandon()
// needs. What it holds is each platform's own (Native, defined beside
// start_child), so that this header names no platform type.
class ReadPipe {
 public:
  struct Native;
  // Frees what the platform holds; defined beside Native, so that the moves
  // and the destructor need no complete type.
  struct DropNative {
    void operator()(Native* native) const noexcept;
  };

  // Holds nothing: reads fail and abandon() does nothing.
  ReadPipe() = default;
  explicit ReadPipe(std::unique_ptr<Native, DropNative> native) : native_(std::move(native)) {}

  // Bytes read into `buffer`, 0 at the end of the stream, nothing on a read
  // error or once abandoned. Blocks until some output arrives or abandon().
  std::optional<std::size_t> read(std::span<char> buffer);
  // Closes the pipe; what abandon() uses stays until the pipe is dropped.
  // Only on the thread that reads.
  void close() noexcept;
  // Ends a read blocked on another thread, and every later one, as a read
  // error would: for output held open by a process outside the run's reach.
  // Safe from any thread while the pipe lives.
  void abandon() noexcept;

 private:
  std::unique_ptr<Native, DropNative> native_;
};

// A started child, waited for on every way out so that none outlives the run
// that started it. It stays the child's until dropped, even after wait(), so
// that an interruption can still reach the child's group (POSIX) or job
// (Windows) while the run drains what the child's descendants hold open.
class ChildProcess {
 public:
  // The platform's own: the process id on POSIX, the process and its job
  // object on Windows. Dropping it waits for the child.
  struct Native;
  struct DropNative {
    void operator()(Native* native) const noexcept;
  };

  ChildProcess() = default;
  explicit ChildProcess(std::unique_ptr<Native, DropNative> native) : native_(std::move(native)) {}

  // Waits without a time limit; how the child ended: the 32-bit exit status
  // read as signed, or -1 and the signal when it did not exit (POSIX). Only
  // on a started child. Throws platform::Error.
  Termination wait();

  // Passes `why` on to the child and what it started (on POSIX the signal to
  // its process group; on Windows the console has already told them). Safe
  // from any thread while the child is held, also during wait().
  void interrupt(Interruption why) noexcept;
  // Ends the child and what it started at once (on POSIX SIGKILL to its
  // process group, on Windows the termination of its job). Safe as
  // interrupt() is.
  void kill() noexcept;

 private:
  std::unique_ptr<Native, DropNative> native_;
};

struct StartedChild {
  ChildProcess process;
  ReadPipe output;
  ReadPipe errors;
};

// Starts `program` (already looked up) with `argv`, whose first element is the
// name the child sees as its own, and exactly the given NAME=VALUE entries as
// its environment. The child's standard input is a pipe closed at once with
// nothing written; it inherits nothing but its three pipe ends. On POSIX it
// leads a process group of its own, so that a signal reaches everything it
// starts and what it sends its own group does not reach the suite. On
// Windows it stays in the suite's console and process group, so that Ctrl-C
// reaches it as it would a plain child, and starts in a job object of its
// own, so that what it starts can be ended with it. Throws platform::Error.
StartedChild start_child(const std::string& program, const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment);

// How long after a run whose child ended with `status`, while an
// interruption watch lives, an interruption that may still be on its way can
// come and make the run interrupted; the verdict on the run waits that long
// (ThreadListener::run_unsettled). Zero where the children hear of an
// interruption only through the suite (POSIX). On Windows the console tells
// the children and the suite at the same moment, and a child may end on it
// before the suite's handler has run.
std::chrono::nanoseconds interruption_settle_time(std::int32_t status);

// How far ahead of the suite an interruption from outside may reach the
// children: zero where it reaches them only through the suite (POSIX). On
// Windows the console tells every process attached to it, and the suite's
// handler runs a little after, so a child started that shortly before the
// suite heard of it may have started after the console told the others,
// and is never told; the list of running children ends it at once.
std::chrono::nanoseconds interruption_lead();

}  // namespace platform::detail
