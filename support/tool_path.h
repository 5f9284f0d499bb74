// Which tool the suite runs, and how its path is written wherever it is
// handed on (tool_environment, the settings file, the shell scripts).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace support {

// The stand-in tool built under the project root: target/debug/kiv, with the
// platform's executable suffix.
std::filesystem::path default_tool_path();

// KIV_BINARY, read afresh on each call, when it is set and valid UTF-8 (an
// empty value included, which then fails to start); else default_tool_path.
std::filesystem::path effective_tool_path();

// The one line to show the user when KIV_BINARY is set to a value that is
// not valid Unicode (invalid UTF-8 on POSIX, an unpaired surrogate on
// Windows) and so is passed over for the default tool; nothing otherwise.
// Someone who set KIV_BINARY must never take a pass of the stand-in for a
// pass of their own tool.
std::optional<std::string> kiv_binary_notice();

// The path's display text as UTF-8 (invalid bytes become U+FFFD) in the
// generic form, with forward slashes where the platform separates by another
// character. On POSIX a backslash is an ordinary file-name character and
// stays, so that the text still names the same file.
std::string tool_path_text(const std::filesystem::path& path);

}  // namespace support
