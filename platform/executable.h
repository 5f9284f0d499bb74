#pragma once

namespace platform {

// What the platform appends to an executable's name.
#ifdef _WIN32
inline constexpr const char* kExecutableSuffix = ".exe";
#else
inline constexpr const char* kExecutableSuffix = "";
#endif

}  // namespace platform
