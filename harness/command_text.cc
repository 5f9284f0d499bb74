#include "harness/command_text.h"

#include <string_view>

#include "platform/shell_syntax.h"

namespace harness {

std::string shell_word(std::string_view text) {
  if (platform::is_plain_shell_word(text)) return std::string(text);
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string command_text(const platform::Command& command) {
  std::string text = shell_word(command.program);
  for (const std::string& arg : command.args)
    text += " " + shell_word(arg);
  return text;
}

}  // namespace harness
