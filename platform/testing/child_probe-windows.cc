// A child for the Windows process tests. It reports what it was given on its
// standard output, written with WriteFile so that nothing is translated:
//   child_probe argv ARGS...      each argument as WTF-8, each ended by a zero
//   child_probe arguments ARGS... the same, as command_line_arguments reads them
//   child_probe program           its own name (argv[0]) as WTF-8
//   child_probe env               each environment entry, each ended by a zero
//   child_probe pipes             how many inherited handles are pipes
//   child_probe exit HEX          exits with that 32-bit status
//   child_probe wait-event NAME   waits for the named event; 0 once it is set,
//                                 3 when it is not set within 30 s
//   child_probe say TEXT          writes TEXT and ends
//   child_probe stop-writing FILE NAME
//                                 starts to replace FILE (replace_file), sets
//                                 the named event in the middle of the write
//                                 and sleeps there for 60 s, then ends with 3
//   child_probe on-ctrl-c HEX NAME
//                                 sets the named event, then on Ctrl-C exits
//                                 with that status (or, for "default", as the
//                                 console's default handling ends it); 3 when
//                                 none comes within 30 s
//   child_probe sleep             sleeps for 60 s, then ends with 0
//   child_probe tree FILE         starts `child_probe sleep` on its own
//                                 standard streams, writes that child's
//                                 process id to FILE, then sleeps as it does
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/arguments.h"
#include "platform/own_executable-windows.h"
#include "platform/replace_file.h"
#include "platform/wide-windows.h"

namespace {

void write_out(std::string_view bytes) {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    DWORD n = 0;
    if (!::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr)) {
      ::ExitProcess(2);
    }
    bytes.remove_prefix(n);
  }
}

// Handle values are multiples of four; a child that inherited a pipe beyond
// its own three would show it among the low values.
int count_pipes() {
  int pipes = 0;
  for (std::uintptr_t value = 4; value < 4096; value += 4) {
    const HANDLE handle = reinterpret_cast<HANDLE>(value);
    DWORD flags = 0;
    if (::GetHandleInformation(handle, &flags) && ::GetFileType(handle) == FILE_TYPE_PIPE) {
      ++pipes;
    }
  }
  return pipes;
}

// Starts this program again as `child_probe sleep`, handing it this
// process's standard streams; returns its process id, or 0.
DWORD start_sleeper() {
  const std::optional<std::wstring> self = platform::own_executable_path();
  if (!self) return 0;
  std::wstring command_line = L"\"" + *self + L"\" sleep";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(self->c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &info)) {
    return 0;
  }
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return info.dwProcessId;
}

UINT ctrl_c_status = 0;

BOOL WINAPI exit_on_ctrl_c(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  ::ExitProcess(ctrl_c_status);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring_view mode = argv[1];
  if (mode == L"argv") {
    std::string out;
    for (int i = 2; i < argc; ++i) {
      out += platform::wide_to_wtf8(argv[i]);
      out += '\0';
    }
    write_out(out);
    return 0;
  }
  if (mode == L"program") {
    write_out(platform::wide_to_wtf8(argv[0]));
    return 0;
  }
  if (mode == L"arguments") {
    std::string out;
    const auto arguments = platform::command_line_arguments(0, nullptr);
    for (std::size_t i = 2; i < arguments.size(); ++i) {
      out += arguments[i];
      out += '\0';
    }
    write_out(out);
    return 0;
  }
  if (mode == L"env") {
    const wchar_t* block = ::GetEnvironmentStringsW();
    if (block == nullptr) return 2;
    std::string out;
    for (const wchar_t* entry = block; *entry != L'\0';
         entry += std::wstring_view(entry).size() + 1) {
      out += platform::wide_to_wtf8(entry);
      out += '\0';
    }
    write_out(out);
    return 0;
  }
  if (mode == L"pipes") {
    write_out(std::to_string(count_pipes()));
    return 0;
  }
  if (mode == L"exit" && argc == 3) {
    ::ExitProcess(static_cast<UINT>(std::wcstoul(argv[2], nullptr, 16)));
  }
  if (mode == L"wait-event" && argc == 3) {
    const HANDLE event = ::OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
    if (event == nullptr) return 2;
    return ::WaitForSingleObject(event, 30 * 1000) == WAIT_OBJECT_0 ? 0 : 3;
  }
  if (mode == L"on-ctrl-c" && argc == 4) {
    // Ctrl-C handling on, whatever the parent had.
    if (!::SetConsoleCtrlHandler(nullptr, FALSE)) return 2;
    if (std::wstring_view(argv[2]) != L"default") {
      ctrl_c_status = static_cast<UINT>(std::wcstoul(argv[2], nullptr, 16));
      if (!::SetConsoleCtrlHandler(exit_on_ctrl_c, TRUE)) return 2;
    }
    const HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (ready == nullptr || !::SetEvent(ready)) return 2;
    ::Sleep(30 * 1000);
    return 3;
  }
  if (mode == L"sleep") {
    ::Sleep(60 * 1000);
    return 0;
  }
  if (mode == L"tree" && argc == 3) {
    const DWORD sleeper = start_sleeper();
    if (sleeper == 0) return 2;
    // Written whole under a temporary name and renamed, so that a reader
    // never sees part of it.
    const std::wstring done = argv[2];
    const std::wstring partial = done + L".partial";
    const HANDLE file = ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    const std::string text = std::to_string(sleeper);
    DWORD n = 0;
    const BOOL written =
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    ::CloseHandle(file);
    if (!written || !::MoveFileExW(partial.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return 2;
    }
    ::Sleep(60 * 1000);
    return 0;
  }
  if (mode == L"stop-writing" && argc == 4) {
    const HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (ready == nullptr) return 2;
    try {
      platform::replace_file(std::filesystem::path(argv[2]), [ready](std::ostream& out) {
        out << "killed\n" << std::flush;
        if (::SetEvent(ready)) ::Sleep(60 * 1000);
      });
    } catch (...) {
      return 2;
    }
    return 3;
  }
  if (mode == L"say" && argc == 3) {
    write_out(platform::wide_to_wtf8(argv[2]));
    return 0;
  }
  return 2;
}
