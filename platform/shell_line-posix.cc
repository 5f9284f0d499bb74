#include "platform/shell_line.h"

#include "platform/shell_syntax.h"

namespace platform {

std::string shell_line(const EnvOverrides& env, std::span<const std::string> words) {
  std::string line;
  for (const auto& [name, value] : env)
    line += name + "=" + sh_word(value) + " ";
  for (const std::string& word : words) {
    const bool program = &word == words.data();
    if (!program) line += ' ';
    line += program ? sh_program_word(word) : sh_word(word);
  }
  return line;
}

}  // namespace platform
