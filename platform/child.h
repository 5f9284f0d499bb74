// What each platform provides to run_process: starting a child on three new
// pipes, reading its output, waiting for it, and cutting it short. The
// portable part (environment, lookup, readers, the registry of running
// children) lives in process.cc and running_children.cc.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/interrupt.h"

namespace platform::detail {

// The suite's read end of one of a child's output pipes. Holds a descriptor
// on POSIX and a HANDLE on Windows, stored as an integer so that this header
// names no platform type.
class ReadPipe {
 public:
  ReadPipe() = default;
  // Takes the handle, and makes what abandon() needs. Throws platform::Error.
  explicit ReadPipe(std::intptr_t handle);
  ReadPipe(ReadPipe&& other) noexcept;
  ReadPipe& operator=(ReadPipe&& other) noexcept;
  ReadPipe(const ReadPipe&) = delete;
  ReadPipe& operator=(const ReadPipe&) = delete;
  ~ReadPipe();

  // Bytes read into `buffer`, 0 at the end of the stream, nothing on a read
  // error or once abandoned. Blocks until some output arrives or abandon().
  std::optional<std::size_t> read(std::span<char> buffer);
  // Closes the handle; what abandon() uses stays until the pipe is dropped.
  // Only on the thread that reads.
  void close() noexcept;
  // Ends a read blocked on another thread, and every later one, as a read
  // error would: for output held open by a process outside the run's reach.
  // Safe from any thread while the pipe lives.
  void abandon() noexcept;

 private:
  std::intptr_t handle_ = -1;
  // Each platform's means for abandon(): on POSIX, the two ends of a pipe
  // that read() polls beside the output; on Windows abandon_read_ points to
  // the state that cancels a blocked read, and abandon_write_ is unused.
  std::intptr_t abandon_read_ = -1;
  std::intptr_t abandon_write_ = -1;
};

// A started child, waited for on every way out so that none outlives the run
// that started it. It stays the child's until dropped, even after wait(), so
// that an interruption can still reach the child's group (POSIX) or job
// (Windows) while the run drains what the child's descendants hold open.
class ChildProcess {
 public:
  ChildProcess() = default;
  // `job` is the Windows job object the child was started in; POSIX has none.
  explicit ChildProcess(std::intptr_t id, std::intptr_t job = -1) : id_(id), job_(job) {}
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Waits without a time limit; the 32-bit exit status read as signed, or -1
  // when the platform reports none. Throws platform::Error.
  std::int32_t wait();

  // Passes `why` on to the child and what it started (on POSIX the signal to
  // its process group; on Windows the console has already told them). Safe from any thread while
  // the child is held, also during wait().
  void interrupt(Interruption why) noexcept;
  // Ends the child and what it started at once (on POSIX SIGKILL to its
  // process group, on Windows the termination of its job). Safe as
  // interrupt() is.
  void kill() noexcept;

 private:
  std::intptr_t id_ = -1;
  std::intptr_t job_ = -1;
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

// How long a run whose child ended with `status`, while an interruption
// watch lives, waits for an interruption that may still be on its way before
// it is judged on its result. Zero where the children hear of an
// interruption only through the suite (POSIX). On Windows the console tells
// the children and the suite at the same moment, and a child may end on it
// before the suite's handler has run.
std::chrono::nanoseconds interruption_settle_time(std::int32_t status);

}  // namespace platform::detail
