// Test-only: where the Windows tests find their child program.
#pragma once

#include <windows.h>

#include <string>

#include "platform/wide-windows.h"

namespace platform::test {

// child_probe.exe, built beside the test executable, as UTF-8.
inline std::string child_probe_path() {
  std::wstring buffer(32768, L'\0');
  const DWORD length =
      ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(length);
  buffer.resize(buffer.find_last_of(L"\\/") + 1);
  return wide_to_wtf8(buffer + L"child_probe.exe");
}

}  // namespace platform::test
