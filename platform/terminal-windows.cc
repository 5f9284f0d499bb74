#include "platform/terminal.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

namespace platform {

bool stdout_is_terminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

ConsoleOutput::ConsoleOutput() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(out, &mode)) return;
  // The report is written as UTF-8 bytes; a console shows them as such only
  // with its output code page set to UTF-8.
  old_code_page_ = ::GetConsoleOutputCP();
  old_mode_ = mode;
  restore_ = true;
  ::SetConsoleOutputCP(CP_UTF8);
  colour_ = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
            ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

ConsoleOutput::~ConsoleOutput() {
  if (!restore_) return;
  // What is still buffered must reach the console before its code page goes
  // back.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  if (old_code_page_ != 0) ::SetConsoleOutputCP(old_code_page_);
  ::SetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), old_mode_);
}

}  // namespace platform
