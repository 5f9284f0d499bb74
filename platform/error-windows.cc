/*
 * Maps Windows system error codes onto the suite's error kinds and fetches the system's message
 * text as UTF-8 on a single line.
 */
#include <windows.h>

#include <string>

#include "platform/error.h"
#include "platform/wide-windows.h"

namespace platform {

ErrorKind kind_of_os_error(int code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ErrorKind::kNotFound;
    case ERROR_ACCESS_DENIED: return ErrorKind::kPermissionDenied;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return ErrorKind::kAlreadyExists;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_PARAMETER: return ErrorKind::kInvalidInput;
    case ERROR_OPERATION_ABORTED: return ErrorKind::kInterrupted;
    default: return ErrorKind::kOther;
  }
}

std::string os_error_message(int code) {
  wchar_t buffer[1024];
  // Language 0 lets the system choose, and IGNORE_INSERTS leaves any placeholders in the text as
  // they are; the result is the count of wide characters written, or 0 on failure.
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(code), 0, buffer,
                                  sizeof buffer / sizeof buffer[0], nullptr);
  // The code is printed as an unsigned DWORD, so a negative int shows as a large number.
  if (length == 0) return "Unknown error " + std::to_string(static_cast<DWORD>(code));
  // The system's texts end in a line break, which a one-line message drops.
  while (length > 0 && (buffer[length - 1] == L'\n' || buffer[length - 1] == L'\r'))
    --length;
  // Text that does not convert cleanly is not an error here: the lossy conversion always yields a
  // message.
  return wide_to_utf8_lossy(std::wstring_view(buffer, length));
}

}  // namespace platform
