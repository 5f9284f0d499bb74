#include "platform/shell_line.h"

#include <string_view>

#include "platform/shell_syntax.h"

namespace platform {
namespace {

// Inside single quotes sh reads every byte as itself but the quote, which
// is written as a quote escaped between two quoted runs.
std::string sh_word(std::string_view text) {
  if (is_plain_shell_word(text)) return std::string(text);
  std::string word = "'";
  for (const char c : text) {
    word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return word + "'";
}

}  // namespace

std::string shell_line(const EnvOverrides& env, std::span<const std::string> words) {
  std::string line;
  for (const auto& [name, value] : env)
    line += name + "=" + sh_word(value) + " ";
  for (const std::string& word : words) {
    if (&word != words.data()) line += ' ';
    line += sh_word(word);
  }
  return line;
}

}  // namespace platform
