/*
 * POSIX set_env: setenv with overwrite on, or unsetenv for nullopt.
 */
#include <cstdlib>
#include <optional>

#include "platform/testing/scoped_env.h"

namespace platform {

void set_env(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace platform
