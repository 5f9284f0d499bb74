#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/error.h"
#include "platform/last_error-windows.h"
#include "platform/wide-windows.h"

namespace platform {
namespace {

class EnvironmentStrings {
 public:
  EnvironmentStrings() : block_(::GetEnvironmentStringsW()) {
    if (block_ == nullptr) throw last_error();
  }
  ~EnvironmentStrings() { ::FreeEnvironmentStringsW(block_); }
  EnvironmentStrings(const EnvironmentStrings&) = delete;
  EnvironmentStrings& operator=(const EnvironmentStrings&) = delete;
  const wchar_t* get() const { return block_; }

 private:
  wchar_t* block_;
};

}  // namespace

std::optional<std::string> get_env(const char* name) {
  const std::wstring wide_name = wtf8_to_wide(name);
  std::wstring value(128, L'\0');
  while (true) {
    // An empty value also reads as 0 characters; only the error code tells
    // it from a missing variable.
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
    if (length == 0) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_SUCCESS) return std::string();
      if (error == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      throw Error::os(static_cast<int>(error));
    }
    if (length < value.size()) {
      value.resize(length);
      return wide_to_wtf8(value);
    }
    // Too small: `length` is the size needed, its terminating zero included.
    value.resize(length);
  }
}

std::vector<std::string> environment_entries() {
  const EnvironmentStrings strings;
  std::vector<std::string> entries;
  for (const wchar_t* entry = strings.get(); *entry != L'\0';) {
    const std::wstring_view text(entry);
    entries.push_back(wide_to_wtf8(text));
    entry += text.size() + 1;
  }
  return entries;
}

// Windows compares variable names as CompareStringOrdinal does when told to
// ignore case: each UTF-16 unit mapped to upper case, no locale involved.
bool same_env_name(std::string_view a, std::string_view b) {
  const std::wstring wide_a = wtf8_to_wide(a);
  const std::wstring wide_b = wtf8_to_wide(b);
  return ::CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                                static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace platform
