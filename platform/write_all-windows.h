// Writing a whole byte string to a handle, in pieces WriteFile can take.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string_view>

namespace platform {

// Writes until every byte is written; throws Error::os naming `path` on the
// first failure.
void write_all(HANDLE handle, std::string_view bytes, const std::filesystem::path& path);

}  // namespace platform
