/*
 * Reads the computer's name with GetComputerNameW and converts it to UTF-8 through path_display,
 * returning empty when the call fails.
 */
#include "platform/host_name.h"

#include <windows.h>

#include <string>

#include "platform/path_text.h"

namespace platform {

std::string host_name() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!::GetComputerNameW(name, &size)) return {};
  // On success `size` holds the count of characters written without the terminator.
  return path_display(std::filesystem::path(std::wstring(name, size)));
}

}  // namespace platform
