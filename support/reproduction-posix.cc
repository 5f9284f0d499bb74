#include <string>
#include <string_view>

#include "harness/command_text.h"
#include "support/reproduction.h"

namespace support {

namespace {

// The value as a word for sh, with the suite's home read from H.
std::string rebased(std::string_view value, std::string_view home) {
  if (!home.empty() && value.starts_with(home)) {
    const std::string_view rest = value.substr(home.size());
    if (rest.empty()) return "\"$H\"";
    if (rest.front() == '/') return "\"$H\"" + harness::shell_word(rest);
  }
  return harness::shell_word(value);
}

// Quoted even when plain: a first word that holds '=' would read as one more
// assignment.
std::string program_word(std::string_view program) {
  if (program.find('=') == std::string_view::npos) return harness::shell_word(program);
  std::string quoted = harness::shell_word(program);
  return quoted.front() == '\'' ? quoted : "'" + quoted + "'";
}

}  // namespace

harness::Reproduction reproduction(const platform::Command& command, std::string_view home,
                                   std::string_view settings) {
  std::string line = "H=$(mktemp -d) && mkdir -p \"$H/.claude\" && printf '%s' " +
                     harness::shell_word(settings) + " > \"$H/.claude/settings.json\" && ";
  for (const auto& [name, value] : command.env_overrides)
    line += name + "=" + rebased(value, home) + " ";
  line += program_word(command.program);
  for (const std::string& arg : command.args)
    line += " " + harness::shell_word(arg);
  line += " < /dev/null";
  return {"paste into sh", std::move(line)};
}

}  // namespace support
