// Writing a file whole, so that a reader sees the old file or the new one
// and never a part of either.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Writes the bytes to a new temporary file beside `path`, flushes them to
// the disk and renames the file over `path`. On failure the temporary file is
// removed, `path` is left as it was, and a platform::Error naming `path`
// is thrown.
void replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace platform
