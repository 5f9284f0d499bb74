// The one quoting of what a POSIX shell runs: the piped scripts bash is
// handed, the re-run line and a record's paste line (shell_line.h,
// support/reproduction.h), and the report's display of commands
// (harness/command_text.h), which calls it as they do. The display only
// reads this quoting, so no change to how a command is shown can change
// what bash runs. A line a person pastes into a terminal may need more than
// sh's reading of it to be safe there; that form belongs above this one,
// built from its lines, and never reaches the scripts bash runs.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/environment.h"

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
std::string sh_word(std::string_view text);

// The program word of a command, which assignments may precede: always
// quoted when it holds '=', since a plain NAME=value there would be read as
// one more assignment and the next word run instead.
std::string sh_program_word(std::string_view program);

// `words` (the program first) run with `env` set for them alone, as one sh
// line: KIV_BINARY='/opt/my kiv' ./golden_kiv --exact golden_setup. Each
// value is the word `value_word` makes of it (sh_word, unless the caller
// writes a value its own way, as one read from a variable), the program
// word is sh_program_word's and every other word sh_word's.
std::string sh_line(const EnvOverrides& env, std::span<const std::string> words,
                    const std::function<std::string(std::string_view)>& value_word = sh_word);

}  // namespace platform
