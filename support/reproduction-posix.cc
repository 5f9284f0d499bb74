#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "harness/escape.h"
#include "harness/paste_form.h"
#include "platform/shell_syntax.h"
#include "support/golden.h"
#include "support/isolated_home.h"
#include "support/reproduction.h"
#include "support/tool_command.h"

namespace support {

namespace {

// What stands for the home in the commands the block is built from; every
// value under it is rebased onto the block's own home, $H.
constexpr std::string_view kHome = "/.golden-kiv-home";

// The value as a word for sh, with the block's home read from H.
std::string rebased(std::string_view value) {
  if (value.starts_with(kHome)) {
    const std::string_view rest = value.substr(kHome.size());
    if (rest.empty()) return "\"$H\"";
    if (rest.front() == '/') return "\"$H\"" + platform::sh_word(rest);
  }
  return platform::sh_word(value);
}

// The command as one sh line, its standard input closed as the case
// closes it.
std::string command_line(const platform::Command& command) {
  std::vector<std::string> words;
  words.reserve(command.args.size() + 1);
  words.push_back(command.program);
  words.insert(words.end(), command.args.begin(), command.args.end());
  return platform::sh_line(command.env_overrides, words, rebased) + " < /dev/null";
}

std::string joined(std::span<const std::string_view> args) {
  std::string text;
  for (const std::string_view arg : args)
    text += (text.empty() ? "" : " ") + std::string(arg);
  return text;
}

// A line the block prints, as the report shows text: what it quotes of a
// path or a message cannot reach the terminal raw. printf, since dash's echo
// reads backslashes.
std::string echo(std::string_view text) {
  return "printf '%s\\n' " + platform::sh_word(harness::report_text(text));
}

// What a run is, what the case judges of it, and the sh test of it, with
// the message it stops with.
struct Judged {
  platform::Command command;
  std::string what;
  // Empty when nothing stops the block.
  std::string test;
  std::string stop;
};

Judged judged(const contract::Run& run, std::size_t number) {
  const std::string label = "run " + std::to_string(number);
  const std::filesystem::path home(kHome);
  std::string_view key;
  Judged one;
  if (run.direct) {
    one.command = tool_command(home);
    one.command.args.assign(run.direct->args.begin(), run.direct->args.end());
    one.what = joined(run.direct->args);
    key = run.direct->key;
  } else if (run.piped) {
    one.command = piped_tool_command(home, run.piped->script);
    std::string script(run.piped->script);
    if (const auto at = script.find("{}"); at != std::string::npos) script.replace(at, 2, "kiv");
    one.what = script + ", through bash";
    key = run.piped->key;
  } else {
    one.command = tool_command(home);
    one.command.args.assign(run.args.begin(), run.args.end());
    one.what = joined(run.args);
  }
  if (run.after_checks) {
    one.what = "-- " + label + ": " + one.what +
               "; made once every check passed, and whatever it does is ignored";
    return one;
  }
  if (key.empty()) {
    one.what = "-- " + label + ": " + one.what + "; the case judges only that it starts";
    one.test = "[ \"$s\" -ne 126 ] && [ \"$s\" -ne 127 ]";
    one.stop = "stopped: " + label +
               " did not start (126 and 127 are sh's statuses for a tool it cannot run)";
    return one;
  }
  const std::string file = exit_code_file_name(key);
  try {
    const std::int32_t golden = expected_exit_code(key);
    // sh sees the low 8 bits of an exit status.
    const unsigned seen = static_cast<std::uint32_t>(golden) & 0xFFu;
    const std::string wanted =
        std::to_string(golden) + (std::to_string(seen) == std::to_string(golden)
                                      ? ""
                                      : " (" + std::to_string(seen) + " to sh)");
    one.what = "-- " + label + ": " + one.what + "; the case wants exit code " + wanted + ", as " +
               file + " holds it";
    one.test = "[ \"$s\" -eq " + std::to_string(seen) + " ]";
    one.stop = "stopped: " + label + " did not exit with " + wanted + ", the golden exit code";
  } catch (const std::exception& error) {
    one.what =
        "-- " + label + ": " + one.what + "; " + file + " could not be read: " + error.what();
    one.test = "false";
    one.stop = "stopped: " + label + " has no golden exit code to be judged by";
  }
  return one;
}

}  // namespace

harness::Reproduction reproduction(const platform::Command&, std::string_view, std::string_view) {
  return {};
}

std::string reproduction_block(std::span<const contract::Run> runs) {
  std::vector<std::string> lines = {
      "(",
      "set +e; " + std::string(harness::kNewlineDefinition),
      "H=$(mktemp -d) || exit",
      "printf 'home: %s (left in place)\\n' \"$H\"",
      "mkdir \"$H/.claude\" && printf '%s' " + platform::sh_word(home_settings_text()) +
          " > \"$H/.claude/settings.json\" || exit",
  };
  std::size_t number = 0;
  for (const contract::Run& run : runs) {
    const Judged one = judged(run, ++number);
    lines.push_back(echo(one.what));
    lines.push_back(command_line(one.command));
    lines.push_back("s=$?; printf 'exit status: %s\\n' \"$s\"");
    if (!one.test.empty()) lines.push_back(one.test + " || { " + echo(one.stop) + "; exit 1; }");
  }
  lines.push_back(echo("every run ended as the case judges it; what the tool wrote is above"));
  lines.push_back(")");
  std::string text =
      "to reproduce the case by hand, paste these lines into sh (a subshell runs them):\n";
  for (const std::string& line : lines)
    text += harness::paste_form(line).text + "\n";
  return text;
}

}  // namespace support
