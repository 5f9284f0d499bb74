/*
 * Windows set_env: converts the name and value from WTF-8 to UTF-16, then sets or deletes the
 * variable and throws the system error on failure.
 */
#include <windows.h>

#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/testing/scoped_env.h"
#include "platform/wide-windows.h"

namespace platform {

void set_env(const char* name, const std::optional<std::string>& value) {
  const std::wstring wide_name = wtf8_to_wide(name);
  const std::wstring wide_value = value ? wtf8_to_wide(*value) : std::wstring();
  // A null value pointer deletes the variable, whereas an empty string would set it to empty.
  if (!::SetEnvironmentVariableW(wide_name.c_str(), value ? wide_value.c_str() : nullptr)) {
    // Unsetting a variable that is not set is no failure.
    const DWORD error = ::GetLastError();
    if (value || error != ERROR_ENVVAR_NOT_FOUND) throw Error::os(static_cast<int>(error));
  }
}

}  // namespace platform
