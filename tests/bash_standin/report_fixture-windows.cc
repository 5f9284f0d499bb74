// A child for the bash stand-in's tests: writes each argument after "arg:"
// and then its whole standard input after "stdin:" to standard output, a
// marker to standard error, and exits with the status its first argument
// gives as "exit=N" (N decimal, all 32 bits), else 0.
#include <windows.h>

#include <string>

#include "platform/wide-windows.h"

namespace {

void write(DWORD which, const std::string& text) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(which), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::string out;
  unsigned long status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = platform::wide_to_utf8_lossy(argv[i]);
    if (i == 1 && arg.starts_with("exit=")) status = std::stoul(arg.substr(5));
    out += "arg:" + arg + "\n";
  }
  std::string input;
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &n, nullptr) && n > 0)
    input.append(buffer, n);
  write(STD_OUTPUT_HANDLE, out + "stdin:" + input);
  write(STD_ERROR_HANDLE, "fixture ran\n");
  return static_cast<int>(static_cast<DWORD>(status));
}
