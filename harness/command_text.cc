/*
 * Renders a command as one shell line: the quoted program word, then each quoted argument,
 * space-separated.
 */
#include "harness/command_text.h"

#include "platform/shell_syntax.h"

namespace harness {

std::string command_text(const platform::Command& command) {
  std::string text = platform::sh_program_word(command.program);
  for (const std::string& arg : command.args)
    text += " " + platform::sh_word(arg);
  return text;
}

}  // namespace harness
