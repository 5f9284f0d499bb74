// What a POSIX shell reads as itself. The report's display of commands and
// the scripts the suite hands to bash each quote in their own way; both take
// from here which words need no quoting at all.
#pragma once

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

}  // namespace platform
