#include "platform/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>

namespace platform {
namespace {

// A pipe or a file gets the bytes as written: the C runtime's text mode would
// turn each "\n" into "\r\n", also inside a tool's standard error that a
// failure message carries whole. A console keeps text mode. Should the call
// fail, the stream stays in text mode, which changes nothing but line ends.
void binary_unless_console(FILE* stream, DWORD handle) {
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(handle), &mode))
    (void)::_setmode(::_fileno(stream), _O_BINARY);
}

}  // namespace

// The console's settings as they were before the report changed them.
struct ConsoleOutput::Saved {
  UINT code_page = 0;
  DWORD mode = 0;
};

bool stdout_is_terminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

ConsoleOutput::ConsoleOutput() {
  binary_unless_console(stdout, STD_OUTPUT_HANDLE);
  binary_unless_console(stderr, STD_ERROR_HANDLE);
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(out, &mode)) return;
  // The report is written as UTF-8 bytes; a console shows them as such only
  // with its output code page set to UTF-8.
  // Without room to keep what to put back, the console is left as it is.
  saved_.reset(new (std::nothrow) Saved{::GetConsoleOutputCP(), mode});
  if (!saved_) return;
  ::SetConsoleOutputCP(CP_UTF8);
  colour_ = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
            ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

ConsoleOutput::~ConsoleOutput() {
  if (!saved_) return;
  // What is still buffered must reach the console before its code page goes
  // back.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  if (saved_->code_page != 0) ::SetConsoleOutputCP(saved_->code_page);
  ::SetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), saved_->mode);
}

}  // namespace platform
