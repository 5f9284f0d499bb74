/*
 * Chooses the tool the suite runs and turns its path into text. effective_tool_path prefers
 * KIV_BINARY when it is valid UTF-8, kiv_binary_notice reports the opposite case, and both fall
 * back to default_tool_path under the project root. Each call reads KIV_BINARY afresh, so the two
 * agree only while the variable stays unchanged.
 */
#include "support/tool_path.h"

#include "platform/environment.h"
#include "platform/executable.h"
#include "platform/path_text.h"
#include "platform/utf8.h"
#include "support/project_root.h"

namespace support {

std::filesystem::path default_tool_path() {
  return project_root() / "target" / "debug" / ("kiv" + std::string(platform::executable_suffix()));
}

std::filesystem::path effective_tool_path() {
  const auto value = platform::get_env("KIV_BINARY");
  if (value && platform::utf8::is_valid(*value)) return platform::path_from_utf8(*value);
  return default_tool_path();
}

std::optional<std::string> kiv_binary_notice() {
  const auto value = platform::get_env("KIV_BINARY");
  if (!value || platform::utf8::is_valid(*value)) return std::nullopt;
  return "warning: KIV_BINARY is not valid Unicode, so it is ignored; the suite runs the default "
         "tool instead: " +
         tool_path_text(default_tool_path());
}

std::string tool_path_text(const std::filesystem::path& path) {
  return platform::path_display_generic(path);
}

}  // namespace support
