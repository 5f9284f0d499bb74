/*
 * Builds Failure messages shaped as action 'path': reason, with the reason coming either from the
 * platform's text for a raw error code or from a std::error_code's own message.
 */
#include "kiv/errors.h"
#include <string_view>

#include "kiv/system.h"

namespace kiv {
namespace {

// Both overloads go through this one helper, so their messages read alike.
Failure failure(std::string_view action, const std::filesystem::path& path,
                const std::string& reason) {
  std::string message(action);
  message += " '";
  message += path_text(path);
  message += "': ";
  message += reason;
  return Failure(message);
}

}  // namespace

Failure system_failure(std::string_view action, const std::filesystem::path& path, int error) {
  return failure(action, path, error_text(error));
}

Failure system_failure(std::string_view action, const std::filesystem::path& path,
                       const std::error_code& error) {
  return failure(action, path, error.message());
}

}  // namespace kiv
