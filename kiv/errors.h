// How kiv fails. Each kind of failure maps to one exit status, so callers can
// tell a mistake in the command line from a problem with the state.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace kiv {

enum ExitStatus : int {
  kExitOk = 0,
  // The operation could not be done: a target offline, a file system error.
  kExitFailure = 1,
  // The command line or the environment is wrong; nothing was attempted.
  kExitUsage = 2,
};

// A problem met while working on the state. Exit status 1.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A bad value given by the caller (an id, QEL_HOME). Exit status 2, and the
// usage text is not repeated since the command itself was understood.
class InvalidInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line that names no known command or has the wrong arguments.
// Exit status 2, followed by the usage text.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A Failure for a system call that failed with the platform's error code
// `error` (errno, or a Win32 code) while doing `action` on `path`, e.g.
// "cannot create directory '/x/y': Permission denied".
Failure system_failure(std::string_view action, const std::filesystem::path& path, int error);

// The same for an error the C++ library reports.
Failure system_failure(std::string_view action, const std::filesystem::path& path,
                       const std::error_code& error);

}  // namespace kiv
