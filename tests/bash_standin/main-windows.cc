// A stand-in for bash, for the Windows tests only: it runs the one form of
// script the suite gives bash (see script.h), since no Windows bash exists
// on the machines that cross-build and a Linux bash started from wine does
// not hand its exit status back. It is never installed; a real user has
// the bash of Git for Windows or MSYS2 on PATH.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line-windows.h"
#include "platform/error.h"
#include "platform/wide-windows.h"
#include "tests/bash_standin/script.h"

namespace {

constexpr int kUnsupported = 2;
constexpr int kCannotRun = 126;
constexpr int kNotFound = 127;

constexpr char kForm[] = "this stand-in runs only: bash -c \"echo 'TEXT' | PROGRAM ARGS...\"";

void complain(const std::string& message) {
  const std::string line = "bash: " + message + "\n";
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

std::string system_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return platform::wide_to_utf8_lossy(text) + " (os error " + std::to_string(code) + ")";
}

bool is_file(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ends_with_exe(const std::wstring& path) {
  return path.size() >= 4 &&
         ::CompareStringOrdinal(path.c_str() + path.size() - 4, 4, L".exe", 4, TRUE) == CSTR_EQUAL;
}

// A program with a separator is used as given, ".exe" added when only that
// exists; a bare name is searched for in PATH, as bash would.
std::wstring find_program(const std::wstring& program) {
  if (program.find_first_of(L"/\\") != std::wstring::npos) {
    if (!is_file(program) && !ends_with_exe(program) && is_file(program + L".exe")) {
      return program + L".exe";
    }
    return program;
  }
  std::wstring path(32767, L'\0');
  const DWORD path_length =
      ::GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()));
  path.resize(path_length < path.size() ? path_length : 0);
  if (path.empty()) return {};
  std::wstring found(MAX_PATH, L'\0');
  const DWORD length = ::SearchPathW(path.c_str(), program.c_str(), L".exe",
                                     static_cast<DWORD>(found.size()), found.data(), nullptr);
  if (length == 0 || length >= found.size()) return {};
  found.resize(length);
  return found;
}

// Owns a handle; closes it when dropped.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  HANDLE get() const { return handle_; }
  void reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

// An inheritable copy of one of our standard handles, for the child.
bool inheritable_copy(DWORD which, Handle& copy) {
  const HANDLE own = ::GetStdHandle(which);
  HANDLE duplicate = nullptr;
  if (own == nullptr || own == INVALID_HANDLE_VALUE ||
      !::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &duplicate, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
    return false;
  }
  copy.reset(duplicate);
  return true;
}

int run(const bash_standin::Pipeline& pipeline) {
  const std::wstring name = platform::wtf8_to_wide(pipeline.command[0]);
  const std::wstring program = find_program(name);
  if (program.empty() || !is_file(program)) {
    complain(pipeline.command[0] + ": command not found");
    return kNotFound;
  }
  // The program by the path found, then the arguments, quoted as the suite
  // quotes its own children's.
  std::vector<std::string> argv = pipeline.command;
  argv[0] = platform::wide_to_utf8_lossy(program);
  std::wstring line;
  try {
    line = platform::build_command_line(argv);
  } catch (const platform::Error& error) {
    complain(pipeline.command[0] + ": " + error.what());
    return kCannotRun;
  }

  // The child's standard input is a pipe whose read end alone it inherits;
  // its output goes where ours does. A handle list keeps it to these three.
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) {
    complain("cannot create a pipe: " + system_text(::GetLastError()));
    return kCannotRun;
  }
  Handle input(read_end);
  Handle writer(write_end);
  if (!::SetHandleInformation(writer.get(), HANDLE_FLAG_INHERIT, 0)) {
    complain("cannot set up a pipe: " + system_text(::GetLastError()));
    return kCannotRun;
  }
  Handle out;
  Handle err;
  if (!inheritable_copy(STD_OUTPUT_HANDLE, out) || !inheritable_copy(STD_ERROR_HANDLE, err)) {
    complain("cannot pass standard output and error on: " + system_text(::GetLastError()));
    return kCannotRun;
  }

  HANDLE inherited[] = {input.get(), out.get(), err.get()};
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
    complain("cannot prepare the child: " + system_text(::GetLastError()));
    return kCannotRun;
  }
  const bool listed = ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                  inherited, sizeof inherited, nullptr, nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = inherited[0];
  startup.StartupInfo.hStdOutput = inherited[1];
  startup.StartupInfo.hStdError = inherited[2];
  startup.lpAttributeList = attributes;
  PROCESS_INFORMATION started{};
  const bool ok = listed && ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                             EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                             &startup.StartupInfo, &started);
  const DWORD start_error = ::GetLastError();
  ::DeleteProcThreadAttributeList(attributes);
  if (!ok) {
    complain(pipeline.command[0] + ": " + system_text(start_error));
    return kCannotRun;
  }
  Handle process(started.hProcess);
  Handle thread(started.hThread);
  input.reset();

  // As in bash, a reader that stops early only ends the writing: the
  // pipeline's status is the program's.
  const std::string text = pipeline.text + "\n";
  std::string_view rest = text;
  while (!rest.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 20));
    if (!::WriteFile(writer.get(), rest.data(), chunk, &written, nullptr)) break;
    rest.remove_prefix(written);
  }
  writer.reset();

  DWORD status = 0;
  if (::WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(process.get(), &status)) {
    complain("cannot wait for " + pipeline.command[0] + ": " + system_text(::GetLastError()));
    return kCannotRun;
  }
  // Returned whole: the runtime passes all 32 bits to ExitProcess.
  return static_cast<int>(status);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 || std::wstring_view(argv[1]) != L"-c") {
    complain(std::string("unsupported arguments; ") + kForm);
    return kUnsupported;
  }
  const std::string script = platform::wide_to_utf8_lossy(argv[2]);
  const auto pipeline = bash_standin::parse_script(script);
  if (!pipeline) {
    complain("unsupported script: " + script + "; " + kForm);
    return kUnsupported;
  }
  return run(*pipeline);
}
