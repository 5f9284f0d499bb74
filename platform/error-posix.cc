/*
 * Maps POSIX errno numbers onto the suite's error kinds, folding several numbers into one kind and
 * any unlisted number into kOther, and fetches the system's text for a number.
 */
#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace platform {

// EACCES and EPERM share a kind, as do EINVAL and ENAMETOOLONG; EISDIR, for one, falls to kOther.
ErrorKind kind_of_os_error(int code) {
  switch (code) {
    case ENOENT: return ErrorKind::kNotFound;
    case EACCES:
    case EPERM: return ErrorKind::kPermissionDenied;
    case EEXIST: return ErrorKind::kAlreadyExists;
    case EINVAL:
    case ENAMETOOLONG: return ErrorKind::kInvalidInput;
    case EINTR: return ErrorKind::kInterrupted;
    default: return ErrorKind::kOther;
  }
}

std::string os_error_message(int code) {
  // strerror is not thread-safe; the GNU strerror_r returns the text.
  char buffer[256];
  return ::strerror_r(code, buffer, sizeof buffer);
}

}  // namespace platform
