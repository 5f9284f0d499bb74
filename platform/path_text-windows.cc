/*
 * Converts Windows paths to and from UTF-8: the round-trip form is WTF-8 of the native UTF-16,
 * while display text is lossy UTF-8, optionally with backslashes turned into forward slashes.
 */
#include "platform/path_text.h"

#include <algorithm>
#include <string_view>

#include "platform/wide-windows.h"

namespace platform {

std::string path_to_utf8(const std::filesystem::path& path) {
  return wide_to_wtf8(path.native());
}

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(wtf8_to_wide(text));
}

std::string path_display(const std::filesystem::path& path) {
  return wide_to_utf8_lossy(path.native());
}

std::string path_display_generic(const std::filesystem::path& path) {
  // Only the separators change: generic_string() would also merge repeated
  // separators.
  std::string text = path_display(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace platform
