/*
 * Turns how a process ended into a line of text: a signal, named when known and noting a core
 * dump, or an exit code, written in hex with a status name when is_error_status counts it as one.
 * bash_status_text reads bash's own exit statuses the same way. Signal names and limits come from
 * per-platform functions, so this text code serves both builds.
 */
#include "platform/termination.h"

#include <cstdio>

namespace platform {

std::string_view ntstatus_name(std::uint32_t status) {
  // The values are fixed by Windows' ntstatus.h; they are spelled out here so
  // that both builds name them alike and the table can be tested anywhere.
  switch (status) {
    case 0xC0000005: return "STATUS_ACCESS_VIOLATION";
    case 0xC000001D: return "STATUS_ILLEGAL_INSTRUCTION";
    case 0xC0000094: return "STATUS_INTEGER_DIVIDE_BY_ZERO";
    case 0xC0000135: return "STATUS_DLL_NOT_FOUND";
    case 0xC00000FD: return "STATUS_STACK_OVERFLOW";
    case 0xC000013A: return "STATUS_CONTROL_C_EXIT";
    case 0xC0000374: return "STATUS_HEAP_CORRUPTION";
    case 0xC0000409: return "STATUS_STACK_BUFFER_OVERRUN";
    default: return {};
  }
}

std::string termination_text(const Termination& termination) {
  // A nonzero signal takes precedence, and the exit code is then not read.
  if (termination.signal != 0) {
    std::string text = "killed by signal " + std::to_string(termination.signal);
    if (const auto name = signal_name(termination.signal); !name.empty()) {
      text += " (" + std::string(name) + ")";
    }
    if (termination.core_dumped) text += ", core dumped";
    return text;
  }
  // The signed code is read as its 32-bit pattern, so a negative code is tested and printed as an
  // unsigned status.
  const auto status = static_cast<std::uint32_t>(termination.exit_code);
  if (!is_error_status(status)) return "exited with code " + std::to_string(termination.exit_code);
  char hex[16];
  // Sixteen bytes hold "0x", eight hex digits and the terminator.
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
  std::string text = "exited with status " + std::string(hex);
  if (const auto name = ntstatus_name(status); !name.empty()) {
    text += " (" + std::string(name) + ")";
  }
  return text;
}

std::string bash_status_text(std::int32_t status) {
  if (status == 126) return "bash could not run the command";
  if (status == 127) return "bash could not find the command";
  // Statuses above 128 carry a signal: 139 gives signal 11. Anything giving a signal outside 1 to
  // bash_signal_max, such as 1 or 128, returns empty text.
  const std::int32_t signal = status - 128;
  if (signal < 1 || signal > bash_signal_max()) return {};
  std::string text = "the command was killed by signal " + std::to_string(signal);
  if (const auto name = bash_signal_name(signal); !name.empty()) {
    text += " (" + std::string(name) + ")";
  }
  return text;
}

}  // namespace platform
