// Read-only access to the suite's own environment. The suite never changes
// its environment, so these reads are safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

std::optional<std::string> get_env(const char* name);

// Every NAME=VALUE entry of the environment, as it is now.
std::vector<std::string> environment_entries();

// Whether two variable names denote the same variable on this platform.
bool same_env_name(std::string_view a, std::string_view b);

}  // namespace platform
