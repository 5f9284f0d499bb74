// Test-only: where the Windows tests find their child program.
#pragma once

#include <string>

#include "platform/own_executable-windows.h"
#include "platform/wide-windows.h"

namespace platform::test {

// child_probe.exe, built beside the test executable, as UTF-8.
inline std::string child_probe_path() {
  std::wstring path = own_executable_path().value_or(L"");
  path.resize(path.find_last_of(L"\\/") + 1);
  return wide_to_wtf8(path + L"child_probe.exe");
}

}  // namespace platform::test
