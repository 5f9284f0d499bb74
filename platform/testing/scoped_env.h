// Test-only: sets or unsets one variable of the test process for a scope.
// The suite itself never changes its environment; only tests link this.
#pragma once

#include <optional>
#include <string>

namespace platform {

class ScopedEnv {
 public:
  // `value` is UTF-8 (WTF-8 on Windows); nullopt unsets the variable.
  ScopedEnv(const char* name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Sets or, for nullopt, unsets a variable of the process.
void set_env(const char* name, const std::optional<std::string>& value);

}  // namespace platform
