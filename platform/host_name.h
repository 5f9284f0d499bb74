#pragma once

#include <string>

namespace platform {

// The machine's host name, or empty when it cannot be found.
std::string host_name();

}  // namespace platform
