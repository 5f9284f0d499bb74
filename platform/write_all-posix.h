// Writing a whole byte string to a descriptor, however the system splits it.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Writes until every byte is written, going on after a signal; throws
// Error::os naming `path` on the first failure.
void write_all(int fd, std::string_view bytes, const std::filesystem::path& path);

}  // namespace platform
