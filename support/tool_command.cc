#include "support/tool_command.h"

#include <string_view>

#include "platform/path_text.h"
#include "support/tool_path.h"

namespace support {

std::vector<std::pair<std::string, std::string>> environment_block(
    const std::filesystem::path& home, const std::filesystem::path& tool) {
  const std::string tool_text = tool_path_text(tool);
  return {
      {"HOME", platform::path_to_utf8(home)},
      {"USERPROFILE", platform::path_to_utf8(home)},
      {"QEL_HOME", platform::path_to_utf8(home / ".qel")},
      {"KIV", tool_text},
      {"LIVE", tool_text + " live"},
  };
}

ToolCommand tool_command(const std::filesystem::path& home) {
  const auto tool = effective_tool_path();
  return ToolCommand{platform::path_to_utf8(tool), {}, environment_block(home, tool)};
}

ToolCommand piped_tool_command(const std::filesystem::path& home,
                               std::string_view script_template) {
  const auto tool = default_tool_path();
  std::string script(script_template);
  if (const auto at = script.find("{}"); at != std::string::npos) {
    script.replace(at, 2, shell_word(tool_path_text(tool)));
  }
  return ToolCommand{"bash", {"-c", std::move(script)}, environment_block(home, tool)};
}

ToolRun run(const ToolCommand& command) {
  return platform::run_process(command);
}

}  // namespace support
