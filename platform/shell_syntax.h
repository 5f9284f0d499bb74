// What a POSIX shell reads as itself, and the one quoting for lines a shell
// runs: the re-run line, a record's paste line and the piped scripts. The
// report's display of commands (harness/command_text.h) quotes on its own,
// so that no change to how a command is shown can change what sh runs.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The characters a word may hold and still mean itself to a POSIX shell:
// letters, digits and punctuation that no shell expands, splits or
// redirects on.
inline constexpr std::string_view kShellPlainCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./=:,+@%";

// Whether the word needs no quoting: not empty, and only plain characters.
constexpr bool is_plain_shell_word(std::string_view word) {
  return !word.empty() && word.find_first_not_of(kShellPlainCharacters) == std::string_view::npos;
}

// The text as one sh word: unchanged when plain, else single-quoted. Inside
// single quotes sh reads every byte as itself but the quote, which closes
// them; a quote is written as one escaped between two quoted runs.
inline std::string sh_word(std::string_view text) {
  if (is_plain_shell_word(text)) return std::string(text);
  std::string word = "'";
  for (const char c : text) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

// The program word of a command that may follow assignments: always quoted
// when it holds '=', since a plain NAME=value there would be read as one
// more assignment and the next word run instead.
inline std::string sh_program_word(std::string_view program) {
  if (is_plain_shell_word(program) && program.find('=') != std::string_view::npos)
    return "'" + std::string(program) + "'";
  return sh_word(program);
}

}  // namespace platform
