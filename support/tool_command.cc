#include "support/tool_command.h"

#include <string_view>

#include "harness/case_journal.h"
#include "harness/command_text.h"
#include "platform/path_text.h"
#include "platform/termination.h"
#include "support/tool_path.h"

namespace support {

std::vector<std::pair<std::string, std::string>> tool_environment(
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

platform::Command tool_command(const std::filesystem::path& home) {
  const auto tool = effective_tool_path();
  return platform::Command{platform::path_to_utf8(tool), {}, tool_environment(home, tool)};
}

platform::Command piped_tool_command(const std::filesystem::path& home,
                                     std::string_view script_template) {
  const auto tool = default_tool_path();
  std::string script(script_template);
  if (const auto at = script.find("{}"); at != std::string::npos) {
    script.replace(at, 2, shell_word(tool_path_text(tool)));
  }
  return platform::Command{"bash", {"-c", std::move(script)}, tool_environment(home, tool)};
}

namespace {

std::string home_of(const platform::Command& command) {
  for (const auto& [name, value] : command.env_overrides) {
    if (name == "HOME") return value;
  }
  return "";
}

}  // namespace

platform::CommandResult run(const platform::Command& command) {
  platform::CommandResult result = platform::run_process(command);
  // Only the excerpts are copied, and only for a case that keeps records.
  if (harness::journal_open()) {
    harness::record_tool_run({.command = harness::command_text(command),
                              .home = home_of(command),
                              .exit_code = result.exit_code,
                              .ended = platform::termination_text(result),
                              .out = harness::excerpt_of(result.stdout_bytes),
                              .err = harness::excerpt_of(result.stderr_bytes)});
  }
  return result;
}

}  // namespace support
