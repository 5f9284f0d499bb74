/*
 * Sets a variable for the object's lifetime, then puts back on destruction the value get_env read
 * before.
 */
#include "platform/scoped_env.h"
#include <optional>

#include "platform/environment.h"

namespace platform {

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value)
    : name_(name), old_(get_env(name)) {
  set_env(name_, value);
}

ScopedEnv::~ScopedEnv() {
  set_env(name_, old_);
}

}  // namespace platform
