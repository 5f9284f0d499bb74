#include "harness/command_text.h"

#include <string_view>

namespace harness {

namespace {

std::string word(std::string_view text) {
  const bool plain = !text.empty() && text.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_-./=:,+@%") == std::string_view::npos;
  if (plain) return std::string(text);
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

}  // namespace

std::string command_text(const platform::Command& command) {
  std::string text = word(command.program);
  for (const std::string& arg : command.args)
    text += " " + word(arg);
  return text;
}

}  // namespace harness
