// Paths cross into the rest of the suite as UTF-8 text. std::filesystem's
// narrow conversions go through the platform's locale or code page, which can
// mangle non-ASCII names silently, so every conversion goes through here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The path's native form as text that converts back to the same path: its
// bytes on POSIX, WTF-8 of its UTF-16 on Windows.
std::string path_to_utf8(const std::filesystem::path& path);

// The inverse of path_to_utf8.
std::filesystem::path path_from_utf8(std::string_view text);

// The path as a person reads it: valid UTF-8, with U+FFFD for whatever is not
// valid Unicode, in the native form.
std::string path_display(const std::filesystem::path& path);

// As path_display, with every separator written as a forward slash. On POSIX
// a backslash is an ordinary file-name character and stays.
std::string path_display_generic(const std::filesystem::path& path);

}  // namespace platform
