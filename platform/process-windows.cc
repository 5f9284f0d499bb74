#include <windows.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/child.h"
#include "platform/command_line-windows.h"
#include "platform/environment_block-windows.h"
#include "platform/error.h"
#include "platform/path_text.h"
#include "platform/unique_handle-windows.h"

namespace platform::detail {
namespace {

Error last_error() {
  return Error::os(static_cast<int>(::GetLastError()));
}

HANDLE as_handle(std::intptr_t value) {
  return reinterpret_cast<HANDLE>(value);
}

std::intptr_t as_value(HANDLE handle) {
  return reinterpret_cast<std::intptr_t>(handle);
}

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

// An attribute list naming exactly the handles a child may inherit.
class HandleList {
 public:
  explicit HandleList(HANDLE* handles, std::size_t count) {
    SIZE_T size = 0;
    // The first call only reports the size, failing as it does so.
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    if (size == 0) throw last_error();
    storage_ = std::make_unique<unsigned char[]>(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (!::InitializeProcThreadAttributeList(list_, 1, 0, &size)) throw last_error();
    initialized_ = true;
    if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                     count * sizeof(HANDLE), nullptr, nullptr)) {
      throw last_error();
    }
  }
  ~HandleList() {
    if (initialized_) ::DeleteProcThreadAttributeList(list_);
  }
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::unique_ptr<unsigned char[]> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool initialized_ = false;
};

}  // namespace

ReadPipe::ReadPipe(ReadPipe&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

ReadPipe& ReadPipe::operator=(ReadPipe&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

std::optional<std::size_t> ReadPipe::read(std::span<char> buffer) {
  const auto room = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
  while (true) {
    DWORD n = 0;
    if (!::ReadFile(as_handle(handle_), buffer.data(), room, &n, nullptr)) {
      // The last writer closing its end is how a pipe's output ends.
      if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
      return std::nullopt;
    }
    // A writer's empty write completes a read with nothing in it; that is
    // not the end.
    if (n > 0) return n;
  }
}

void ReadPipe::close() noexcept {
  if (handle_ != -1) ::CloseHandle(as_handle(std::exchange(handle_, -1)));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : id_(std::exchange(other.id_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    ChildProcess old(std::move(*this));
    id_ = std::exchange(other.id_, -1);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (id_ == -1) return;
  const HANDLE process = as_handle(id_);
  ::WaitForSingleObject(process, INFINITE);
  ::CloseHandle(process);
}

std::int32_t ChildProcess::wait() {
  const UniqueHandle process(as_handle(std::exchange(id_, -1)));
  if (::WaitForSingleObject(process.get(), INFINITE) == WAIT_FAILED) throw last_error();
  DWORD status = 0;
  if (!::GetExitCodeProcess(process.get(), &status)) throw last_error();
  // The status is a 32-bit value; read as signed, 0xFFFFFFFF is -1.
  return static_cast<std::int32_t>(status);
}

StartedChild start_child(const std::string& program, const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment) {
  const std::filesystem::path application = path_from_utf8(program);
  std::wstring command_line = build_command_line(argv);
  const std::wstring block = environment_block(environment);

  // A child inherits only the handles in its list, but any other code that
  // starts a process with inheritance on would take every inheritable handle.
  // The child's ends are therefore inheritable only inside this lock, and
  // closed again before it is released.
  static std::mutex start_lock;
  const std::lock_guard<std::mutex> guard(start_lock);

  Pipe input = make_pipe();
  Pipe output = make_pipe();
  Pipe errors = make_pipe();
  make_inheritable(input.read);
  make_inheritable(output.write);
  make_inheritable(errors.write);

  HANDLE inherited[] = {input.read.get(), output.write.get(), errors.write.get()};
  const HandleList handle_list(inherited, 3);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.read.get();
  startup.StartupInfo.hStdOutput = output.write.get();
  startup.StartupInfo.hStdError = errors.write.get();
  startup.lpAttributeList = handle_list.get();

  PROCESS_INFORMATION info{};
  // The environment block is only read, but CreateProcessW takes it through a
  // non-const pointer.
  std::wstring environment_copy = block;
  if (!::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                        environment_copy.data(), nullptr, &startup.StartupInfo, &info)) {
    throw last_error();
  }
  ::CloseHandle(info.hThread);

  // The child's ends now live in the child; closing ours lets the readers see
  // the end of its output, and nothing is ever written to its input.
  return StartedChild{ChildProcess(as_value(info.hProcess)),
                      ReadPipe(as_value(output.read.release())),
                      ReadPipe(as_value(errors.read.release()))};
}

}  // namespace platform::detail
