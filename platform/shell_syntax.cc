/*
 * Builds sh words and lines: plain words stay as they are, others are single-quoted, and a program
 * word holding '=' is always quoted.
 */
#include "platform/shell_syntax.h"

namespace platform {

std::string sh_word(std::string_view text) {
  if (is_plain_shell_word(text)) return std::string(text);
  std::string word = "'";
  for (const char c : text) {
    if (c == '\'') {
      // it's becomes 'it'\''s': the quote closes, an escaped quote follows, and a new run opens.
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

std::string sh_program_word(std::string_view program) {
  if (is_plain_shell_word(program) && program.find('=') != std::string_view::npos)
    return "'" + std::string(program) + "'";
  return sh_word(program);
}

std::string sh_line(const EnvOverrides& env, std::span<const std::string> words,
                    const std::function<std::string(std::string_view)>& value_word) {
  std::string line;
  for (const auto& [name, value] : env)
    line += name + "=" + value_word(value) + " ";
  for (const std::string& word : words) {
    // The program is found by address, so a later word equal to it is still quoted as an argument.
    const bool program = &word == words.data();
    if (!program) line += ' ';
    line += program ? sh_program_word(word) : sh_word(word);
  }
  return line;
}

}  // namespace platform
