/*
 * Asks the loader for this executable's full path, starting from a MAX_PATH buffer and doubling it
 * until the whole name fits.
 */
#include "platform/own_executable-windows.h"

#include <windows.h>

namespace platform {

std::optional<std::wstring> own_executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // Zero means the call failed, so the caller gets nothing.
    if (length == 0) return std::nullopt;
    // A cut-off name fills the buffer exactly.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
