#pragma once

#include <memory>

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
  // What the platform puts back when this is dropped; defined in each
  // sibling.
  struct Saved;

  bool colour_ = false;
  std::unique_ptr<Saved> saved_;
};

}  // namespace platform
