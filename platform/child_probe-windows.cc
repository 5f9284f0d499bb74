// A child for the Windows process tests. It reports what it was given on its
// standard output, written with WriteFile so that nothing is translated:
//   child_probe argv ARGS...      each argument as WTF-8, each ended by a zero
//   child_probe arguments ARGS... the same, as command_line_arguments reads them
//   child_probe env               each environment entry, each ended by a zero
//   child_probe pipes             how many inherited handles are pipes
//   child_probe exit HEX          exits with that 32-bit status
//   child_probe wait-event NAME   waits for the named event; 0 once it is set,
//                                 3 when it is not set within 30 s
//   child_probe say TEXT          writes TEXT and ends
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/arguments.h"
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
  if (mode == L"say" && argc == 3) {
    write_out(platform::wide_to_wtf8(argv[2]));
    return 0;
  }
  return 2;
}
