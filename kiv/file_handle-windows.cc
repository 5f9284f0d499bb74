/*
 * Closes a Windows HANDLE for FileHandle and reports whether CloseHandle succeeded.
 */
#include <windows.h>

#include "kiv/file_handle.h"

namespace kiv {

bool FileHandle::close_native(Native native) {
  return ::CloseHandle(reinterpret_cast<HANDLE>(native)) != 0;
}

}  // namespace kiv
