/*
 * Passes environment values and paths through as raw bytes and takes error texts from strerror,
 * the errno side of system.h.
 */
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "kiv/system.h"

namespace kiv {

std::optional<std::filesystem::path> environment_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::filesystem::path(value);
}

// The native bytes are returned unconverted, whether or not they are valid UTF-8.
std::string path_text(const std::filesystem::path& path) {
  return path.string();
}

unsigned long process_id() {
  return static_cast<unsigned long>(::getpid());
}

std::string error_text(int code) {
  // strerror is enough here: kiv runs on one thread.
  return std::strerror(code);
}

}  // namespace kiv
