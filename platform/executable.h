#pragma once

#include <string_view>

namespace platform {

// What the platform appends to an executable's name: "" on POSIX, ".exe" on
// Windows.
std::string_view executable_suffix();

}  // namespace platform
