#include "platform/shell_line.h"

#include <string_view>

namespace platform {

const bool kShellLineIsSh = false;
namespace {

// What cmd.exe reads as its own outside double quotes.
constexpr std::string_view kCmdSpecial = "&|<>^()\"%!";

// A `set` value, unquoted: cmd.exe's `set "NAME=value"` form cannot keep a
// % from expanding, so every character of its own gets a caret. `^%` holds
// because cmd, reading a typed line, leaves a %NAME^% whose name is no
// variable as it is, and only then takes the caret away.
std::string set_value(std::string_view value) {
  std::string escaped;
  for (const char c : value) {
    if (kCmdSpecial.find(c) != std::string_view::npos) escaped += '^';
    escaped += c;
  }
  return escaped;
}

// A word between double quotes, where cmd.exe reads all but % as itself:
// each % is set outside them with its caret. A double quote inside (which
// no Windows file name holds) and the backslashes before it are written as
// the C runtime's parser reads them back.
std::string cmd_word(std::string_view text, bool always_quote) {
  const bool plain = !text.empty() && text.find_first_of(" \t,;=") == std::string_view::npos &&
                     text.find_first_of(kCmdSpecial) == std::string_view::npos;
  if (plain && !always_quote) return std::string(text);
  std::string word = "\"";
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      word += c;
      continue;
    }
    if (c == '"') {
      word.append(backslashes + 1, '\\');
    } else if (c == '%') {
      // The quote that closes before it ends a run of backslashes.
      word.append(backslashes, '\\');
      word += "\"^%\"";
      backslashes = 0;
      continue;
    }
    backslashes = 0;
    word += c;
  }
  word.append(backslashes, '\\');
  return word + "\"";
}

}  // namespace

std::string shell_line(const EnvOverrides& env, std::span<const std::string> words) {
  // cmd.exe ends a typed line at a line break whatever quotes or carets
  // stand before it, so a value holding one would have its rest run as a
  // command of its own.
  auto breaks = [](std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
  };
  for (const auto& [name, value] : env) {
    if (breaks(name) || breaks(value)) return {};
  }
  for (const std::string& word : words) {
    if (breaks(word)) return {};
  }
  std::string line;
  // No blank before &&: set would keep it as the value's last character.
  for (const auto& [name, value] : env)
    line += "set " + set_value(name) + "=" + set_value(value) + "&& ";
  for (const std::string& word : words) {
    const bool program = &word == words.data();
    if (!program) line += ' ';
    line += cmd_word(word, program);
  }
  return line;
}

}  // namespace platform
