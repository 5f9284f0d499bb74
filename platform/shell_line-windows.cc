#include "platform/shell_line.h"

#include <string_view>

#include "platform/shell_line-windows.h"

namespace platform {

const bool kShellLineIsSh = false;
namespace {

// What cmd.exe reads as its own outside double quotes.
constexpr std::string_view kCmdSpecial = "&|<>^()\"%!";

}  // namespace

// A `set` value is written unquoted: cmd.exe's `set "NAME=value"` form
// cannot keep a % from expanding, so every character of its own gets a
// caret.
std::string cmd_escaped(std::string_view value) {
  std::string escaped;
  for (const char c : value) {
    if (kCmdSpecial.find(c) != std::string_view::npos) escaped += '^';
    escaped += c;
  }
  return escaped;
}

// Between double quotes cmd.exe reads all but % as itself: each % is set
// outside them with its caret. A double quote inside (which no Windows file
// name holds) and the backslashes before it are written as the C runtime's
// parser reads them back.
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

bool breaks_cmd_line(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string shell_line(const EnvOverrides& env, std::span<const std::string> words) {
  // A value holding a line break would have its rest run as a command of
  // its own.
  for (const auto& [name, value] : env) {
    if (breaks_cmd_line(name) || breaks_cmd_line(value)) return {};
  }
  for (const std::string& word : words) {
    if (breaks_cmd_line(word)) return {};
  }
  std::string line;
  // No blank before &&: set would keep it as the value's last character.
  for (const auto& [name, value] : env)
    line += "set " + cmd_escaped(name) + "=" + cmd_escaped(value) + "&& ";
  for (const std::string& word : words) {
    const bool program = &word == words.data();
    if (!program) line += ' ';
    line += cmd_word(word, program);
  }
  return line;
}

}  // namespace platform
