#pragma once

#include <cstdint>

namespace platform {

// Whether the process's standard output is a terminal.
bool stdout_is_terminal();

// Readies standard output for the report while it lives: a Windows console
// is set to take UTF-8 and, where it can, virtual-terminal sequences, and is
// put back as it was when this is dropped. Elsewhere nothing changes.
class ConsoleOutput {
 public:
  ConsoleOutput();
  ~ConsoleOutput();
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  // Whether standard output is a terminal that shows colour sequences.
  bool colour() const { return colour_; }

 private:
  bool colour_ = false;
  bool restore_ = false;
  std::uint32_t old_code_page_ = 0;
  std::uint32_t old_mode_ = 0;
};

}  // namespace platform
