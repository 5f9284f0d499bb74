#include <windows.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/child.h"
#include "platform/command_line-windows.h"
#include "platform/environment_block-windows.h"
#include "platform/error.h"
#include "platform/interrupt.h"
#include "platform/last_error-windows.h"
#include "platform/path_text.h"
#include "platform/process-windows.h"
#include "platform/unique_handle-windows.h"

namespace platform::detail {
namespace {

// The status a child killed by an interrupted run ends with.
constexpr UINT kKilledStatus = 1;

struct Pipe {
  UniqueHandle read;
  UniqueHandle write;
};

// A pipe neither of whose ends is inheritable; the child's end is made so
// just before the child starts.
Pipe make_pipe() {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!::CreatePipe(&read, &write, nullptr, 0)) throw last_error();
  return Pipe{UniqueHandle(read), UniqueHandle(write)};
}

void make_inheritable(const UniqueHandle& handle) {
  if (!::SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    throw last_error();
  }
}

// An attribute list naming exactly the handles a child may inherit and the
// job it starts in. Placed in the job by CreateProcessW itself, the child
// cannot start anything before it is there, as it could between a start and
// a later AssignProcessToJobObject.
class StartAttributes {
 public:
  StartAttributes(HANDLE* handles, std::size_t count, HANDLE* job) {
    SIZE_T size = 0;
    // The first call only reports the size, failing as it does so.
    ::InitializeProcThreadAttributeList(nullptr, 2, 0, &size);
    if (size == 0) throw last_error();
    storage_ = std::make_unique<unsigned char[]>(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (!::InitializeProcThreadAttributeList(list_, 2, 0, &size)) throw last_error();
    initialized_ = true;
    if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                     count * sizeof(HANDLE), nullptr, nullptr) ||
        !::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, job, sizeof(HANDLE),
                                     nullptr, nullptr)) {
      throw last_error();
    }
  }
  ~StartAttributes() {
    if (initialized_) ::DeleteProcThreadAttributeList(list_);
  }
  StartAttributes(const StartAttributes&) = delete;
  StartAttributes& operator=(const StartAttributes&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::unique_ptr<unsigned char[]> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool initialized_ = false;
};

}  // namespace

struct ReadPipe::Native {
  explicit Native(UniqueHandle handle) : pipe(std::move(handle)) {}

  UniqueHandle pipe;
  // What abandon() needs to end a read blocked on another thread: a pipe
  // read cannot wait on anything else, so it is cancelled on the reading
  // thread.
  std::mutex mutex;
  bool abandoned = false;
  // Set from just before a ReadFile to just after it.
  bool reading = false;
  // The thread that reads, with the access CancelSynchronousIo needs.
  UniqueHandle reader;
  DWORD reader_id = 0;
};

void ReadPipe::DropNative::operator()(Native* native) const noexcept {
  delete native;
}

ReadPipe read_pipe_of(UniqueHandle handle) {
  return ReadPipe(std::unique_ptr<ReadPipe::Native, ReadPipe::DropNative>(
      new ReadPipe::Native(std::move(handle))));
}

std::optional<std::size_t> ReadPipe::read(std::span<char> buffer) {
  if (!native_) return std::nullopt;
  Native& native = *native_;
  const auto room = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
  while (true) {
    {
      const std::lock_guard lock(native.mutex);
      if (native.abandoned) return std::nullopt;
      if (native.reader_id != ::GetCurrentThreadId()) {
        HANDLE thread = nullptr;
        if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                               &thread, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
          return std::nullopt;
        }
        native.reader.reset(thread);
        native.reader_id = ::GetCurrentThreadId();
      }
      native.reading = true;
    }
    DWORD n = 0;
    const BOOL read = ::ReadFile(native.pipe.get(), buffer.data(), room, &n, nullptr);
    const DWORD error = read ? ERROR_SUCCESS : ::GetLastError();
    {
      const std::lock_guard lock(native.mutex);
      native.reading = false;
    }
    if (!read) {
      // The last writer closing its end is how a pipe's output ends; a read
      // cancelled by abandon() (ERROR_OPERATION_ABORTED) ends as any other
      // error does.
      if (error == ERROR_BROKEN_PIPE) return 0;
      return std::nullopt;
    }
    // A writer's empty write completes a read with nothing in it; that is
    // not the end.
    if (n > 0) return n;
  }
}

void ReadPipe::close() noexcept {
  if (native_) native_->pipe.reset();
}

void ReadPipe::abandon() noexcept {
  if (!native_) return;
  Native& native = *native_;
  std::unique_lock lock(native.mutex);
  native.abandoned = true;
  // The reader may be between its look at the flag and the start of its
  // ReadFile, where a cancel finds nothing to cancel; it is repeated until
  // the reader is out of ReadFile, after which it sees the flag.
  while (native.reading) {
    ::CancelSynchronousIo(native.reader.get());
    lock.unlock();
    ::Sleep(1);
    lock.lock();
  }
}

struct ChildProcess::Native {
  UniqueHandle process;
  // The job object the child was started in.
  UniqueHandle job;

  // The job was never set to kill on its closing: a process the tool leaves
  // behind on purpose outlives a run that ends normally.
  ~Native() {
    if (process) ::WaitForSingleObject(process.get(), INFINITE);
  }
};

void ChildProcess::DropNative::operator()(Native* native) const noexcept {
  delete native;
}

Termination ChildProcess::wait() {
  // The handles stay until the child is dropped, so that kill() can still
  // reach the job, and wait() races no close.
  const HANDLE process = native_->process.get();
  if (::WaitForSingleObject(process, INFINITE) == WAIT_FAILED) throw last_error();
  DWORD status = 0;
  if (!::GetExitCodeProcess(process, &status)) throw last_error();
  // The status is a 32-bit value; read as signed, 0xFFFFFFFF is -1. A crash
  // shows in it as an NTSTATUS, never as a signal.
  return {.exit_code = static_cast<std::int32_t>(status)};
}

void ChildProcess::interrupt(Interruption) noexcept {
  // Nothing to pass on. The child shares the suite's console and process
  // group, so a console's Ctrl-C, Ctrl-Break or closing has reached it
  // already, just as it reached the suite, unless it started too late for
  // it (interruption_lead). One from within is left to the kill:
  // GenerateConsoleCtrlEvent cannot aim at the child alone, and would reach
  // the suite and every other run as well.
}

void ChildProcess::kill() noexcept {
  if (native_) ::TerminateJobObject(native_->job.get(), kKilledStatus);
}

std::chrono::nanoseconds interruption_lead() {
  // Measured under wine with six runs at once, the suite's handler ran up to
  // 12 ms after a run that ended on the same Ctrl-C had ended; this is
  // several times that.
  return std::chrono::milliseconds(50);
}

std::chrono::nanoseconds interruption_settle_time(std::int32_t status) {
  // The status of a process the console's Ctrl-C ended by default: the
  // console is delivering the same Ctrl-C to the suite, which may be slow to
  // run its handler (Windows starts a thread for it), so the verdict on the
  // run waits for it as long as a child is given to end.
  if (static_cast<DWORD>(status) == STATUS_CONTROL_C_EXIT) return kGracePeriod;
  // Any other status may be that of a tool that ends on Ctrl-C by its own
  // handler, ahead of the suite's.
  return interruption_lead();
}

StartedChild start_child(const std::string& program, const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment) {
  const std::filesystem::path application = path_from_utf8(program);
  // CreateProcessW would hand a batch file and its whole command line to
  // cmd.exe, which rewrites them (a directory named k%PATH%dir, k&dir or k^dir
  // never reaches it intact), so one is refused rather than run as something
  // else.
  if (runs_through_cmd(application.native())) {
    throw Error::custom(ErrorKind::kInvalidInput,
                        "a batch file cannot be run: cmd.exe would reinterpret its path and "
                        "arguments; give an executable (.exe) instead",
                        application);
  }
  std::wstring command_line = build_command_line(argv);
  const std::wstring block = environment_block(environment);

  // What keeps these ends out of every other child of the suite is the
  // handle list: a child inherits only the handles named in its own. The
  // lock does less. It serialises this process's own starts, so that at most
  // one start's ends are inheritable at a time, and they are made so only
  // here and closed before it is released. A process started elsewhere in
  // this process with inheritance on and no list could still take them in
  // that window; a private lock cannot keep such code out.
  static std::mutex start_lock;
  const std::lock_guard<std::mutex> guard(start_lock);

  Pipe input = make_pipe();
  Pipe output = make_pipe();
  Pipe errors = make_pipe();
  make_inheritable(input.read);
  make_inheritable(output.write);
  make_inheritable(errors.write);

  // One job per child, not one for the suite: a run that is cut short ends
  // its own child and what that started, and nothing of another run.
  UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job) throw last_error();
  HANDLE jobs[] = {job.get()};

  HANDLE inherited[] = {input.read.get(), output.write.get(), errors.write.get()};
  const StartAttributes attributes(inherited, 3, jobs);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.read.get();
  startup.StartupInfo.hStdOutput = output.write.get();
  startup.StartupInfo.hStdError = errors.write.get();
  startup.lpAttributeList = attributes.get();

  // The suite's ends are ready before the child starts, so that nothing can
  // fail between its start and its being held.
  ReadPipe output_end = read_pipe_of(std::move(output.read));
  ReadPipe errors_end = read_pipe_of(std::move(errors.read));
  std::unique_ptr<ChildProcess::Native, ChildProcess::DropNative> held(
      new ChildProcess::Native{UniqueHandle(), std::move(job)});

  PROCESS_INFORMATION info{};
  // The environment block is only read, but CreateProcessW takes it through a
  // non-const pointer.
  std::wstring environment_copy = block;
  if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                        environment_copy.data(), nullptr, &startup.StartupInfo, &info)) {
    throw last_error();
  }
  held->process.reset(info.hProcess);
  ::CloseHandle(info.hThread);

  // The child's ends now live in the child; closing ours lets the readers see
  // the end of its output, and nothing is ever written to its input.
  return StartedChild{ChildProcess(std::move(held)), std::move(output_end), std::move(errors_end)};
}

}  // namespace platform::detail
