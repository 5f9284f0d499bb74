#include <string>
#include <string_view>
#include <vector>

#include "platform/shell_syntax.h"
#include "support/reproduction.h"

namespace support {

namespace {

// The value as a word for sh, with the suite's home read from H.
std::string rebased(std::string_view value, std::string_view home) {
  if (!home.empty() && value.starts_with(home)) {
    const std::string_view rest = value.substr(home.size());
    if (rest.empty()) return "\"$H\"";
    if (rest.front() == '/') return "\"$H\"" + platform::sh_word(rest);
  }
  return platform::sh_word(value);
}

}  // namespace

harness::Reproduction reproduction(const platform::Command& command, std::string_view home,
                                   std::string_view settings) {
  std::vector<std::string> words;
  words.reserve(command.args.size() + 1);
  words.push_back(command.program);
  words.insert(words.end(), command.args.begin(), command.args.end());
  const auto value_word = [home](std::string_view value) { return rebased(value, home); };
  std::string line = "H=$(mktemp -d) && mkdir -p \"$H/.claude\" && printf '%s' " +
                     platform::sh_word(settings) + " > \"$H/.claude/settings.json\" && ";
  line += platform::sh_line(command.env_overrides, words, value_word);
  line += " < /dev/null";
  return {"paste into sh", std::move(line)};
}

}  // namespace support
