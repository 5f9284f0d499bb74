#include "platform/write_all-windows.h"

#include "platform/last_error-windows.h"

namespace platform {

void write_all(HANDLE handle, std::string_view bytes, const std::filesystem::path& path) {
  // WriteFile takes a 32-bit count; a gibibyte at a time stays well inside it.
  constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(bytes.size() < kMaxChunk ? bytes.size() : kMaxChunk);
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) throw last_error(path);
    bytes.remove_prefix(written);
  }
}

}  // namespace platform
