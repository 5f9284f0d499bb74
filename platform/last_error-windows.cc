/*
 * Turns the thread's GetLastError code into an OS Error naming the path.
 */
#include "platform/last_error-windows.h"

#include <windows.h>

namespace platform {

Error last_error(const std::filesystem::path& path) {
  return Error::os(static_cast<int>(::GetLastError()), path);
}

}  // namespace platform
