// The path of the running program, as the loader has it.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The full path of this process's executable, however long; nothing when the
// system cannot say.
std::optional<std::wstring> own_executable_path();

}  // namespace platform
