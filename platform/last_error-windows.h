// The calling thread's last Win32 error as the platform layer's Error.
#pragma once

#include <filesystem>

#include "platform/error.h"

namespace platform {

// Error::os of GetLastError(), naming `path` when one is given. Read it
// straight after the failing call, before anything else can change it.
Error last_error(const std::filesystem::path& path = {});

}  // namespace platform
