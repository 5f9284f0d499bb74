#include "kiv/errors.h"

#include <cstring>

namespace kiv {

Failure system_failure(std::string_view action, const std::filesystem::path& path, int error) {
  std::string message(action);
  message += " '";
  message += path.string();
  message += "': ";
  // strerror is enough here: kiv runs on one thread.
  message += std::strerror(error);
  return Failure(message);
}

}  // namespace kiv
