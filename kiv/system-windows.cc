/*
 * Gets environment values, paths, process ids and error texts through the wide Win32 calls,
 * converting between UTF-16 and UTF-8 at the edges.
 */
#include <windows.h>

#include <optional>
#include <string_view>

#include "kiv/system.h"
#include "kiv/utf16.h"

namespace kiv {

std::optional<std::filesystem::path> environment_path(const char* name) {
  const std::wstring wide_name = utf8_to_utf16(name);
  std::wstring value(128, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
    // A zero length with any other last error means the variable is set but empty, which gives an
    // empty path rather than nothing.
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::filesystem::path();
    }
    // When the value fits, the length returned leaves out the terminator and so is less than the
    // buffer size; e.g. a 20-character value in 128 slots returns 20.
    if (length < value.size()) {
      value.resize(length);
      return std::filesystem::path(value);
    }
    // Too small: length is the size needed, its terminator included.
    value.resize(length);
  }
}

std::string path_text(const std::filesystem::path& path) {
  return utf16_to_utf8(path.native());
}

unsigned long process_id() {
  return ::GetCurrentProcessId();
}

std::string error_text(int code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) ::LocalFree(buffer);
  // The system's texts end in a line break, which a one-line message cannot use.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  // A code with no system text, or with text that was only whitespace, reads as e.g. "error 1234".
  if (text.empty()) return "error " + std::to_string(static_cast<unsigned long>(code));
  return utf16_to_utf8(text);
}

}  // namespace kiv
