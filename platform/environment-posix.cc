#include "platform/environment.h"

#include <cstdlib>
#include <optional>
#include <string_view>

extern char** environ;

namespace platform {

std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> environment_entries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

// POSIX variable names are case-sensitive: HOME and Home are two variables.
bool same_env_name(std::string_view a, std::string_view b) {
  return a == b;
}

}  // namespace platform
