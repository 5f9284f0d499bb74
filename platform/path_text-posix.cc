/*
 * Converts paths to and from text by passing the native bytes through unchanged. Only the display
 * forms decode lossily, so names that are not valid UTF-8 can still be shown.
 */
#include "platform/path_text.h"

#include <string_view>

#include "platform/utf8.h"

namespace platform {

std::string path_to_utf8(const std::filesystem::path& path) {
  return path.native();
}

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

std::string path_display(const std::filesystem::path& path) {
  return utf8::decode_lossy(path.native());
}

std::string path_display_generic(const std::filesystem::path& path) {
  return utf8::decode_lossy(path.generic_string());
}

}  // namespace platform
