/*
 * Closes a POSIX descriptor for FileHandle and reports whether close returned zero.
 */
#include <unistd.h>

#include "kiv/file_handle.h"

namespace kiv {

bool FileHandle::close_native(Native native) {
  return ::close(static_cast<int>(native)) == 0;
}

}  // namespace kiv
