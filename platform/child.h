// What each platform provides to run_process: starting a child on three new
// pipes, reading its output, waiting for it. The portable part (environment,
// lookup, readers) lives in process.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::detail {

// The suite's read end of one of a child's output pipes. Holds a descriptor
// on POSIX and a HANDLE on Windows, stored as an integer so that this header
// names no platform type.
class ReadPipe {
 public:
  ReadPipe() = default;
  explicit ReadPipe(std::intptr_t handle) : handle_(handle) {}
  ReadPipe(ReadPipe&& other) noexcept;
  ReadPipe& operator=(ReadPipe&& other) noexcept;
  ReadPipe(const ReadPipe&) = delete;
  ReadPipe& operator=(const ReadPipe&) = delete;
  ~ReadPipe() { close(); }

  // Bytes read into `buffer`, 0 at the end of the stream, nothing on a read
  // error. Blocks until some output arrives.
  std::optional<std::size_t> read(std::span<char> buffer);
  void close() noexcept;

 private:
  std::intptr_t handle_ = -1;
};

// A started child, waited for on every way out so that none outlives the run
// that started it.
class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(std::intptr_t id) : id_(id) {}
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Waits without a time limit; the 32-bit exit status read as signed, or -1
  // when the platform reports none. Throws platform::Error.
  std::int32_t wait();

 private:
  std::intptr_t id_ = -1;
};

struct StartedChild {
  ChildProcess process;
  ReadPipe output;
  ReadPipe errors;
};

// Starts `program` (already looked up) with `argv`, whose first element is the
// name the child sees as its own, and exactly the given NAME=VALUE entries as
// its environment. The child's standard input is a pipe closed at once with
// nothing written; it inherits nothing but its three pipe ends. Throws
// platform::Error.
StartedChild start_child(const std::string& program, const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment);

}  // namespace platform::detail
