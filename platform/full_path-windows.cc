#include "platform/full_path-windows.h"

#include <windows.h>

namespace platform {

std::optional<std::wstring> full_path_name(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  while (true) {
    // The length without the terminating NUL when it fits, the room needed
    // with it when it does not.
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

}  // namespace platform
