#include "platform/testing/scoped_env.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

#include "platform/environment.h"

namespace platform {

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value)
    : name_(name), old_(get_env(name)) {
  set_env(name_, value);
}

// A variable that cannot be put back would leave every later test of the
// process running in the wrong environment, so the process ends here, saying
// why, rather than unwinding out of a destructor.
ScopedEnv::~ScopedEnv() {
  try {
    set_env(name_, old_);
  } catch (const std::exception& error) {
    std::cerr << "cannot restore the environment variable " << name_ << ": " << error.what()
              << std::endl;
    std::abort();
  }
}

}  // namespace platform
