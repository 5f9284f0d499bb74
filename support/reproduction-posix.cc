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
// closes it, its program started by `program_word`.
std::string command_line(const platform::Command& command, std::string_view program_word) {
  std::string line = platform::sh_line(command.env_overrides, {}, rebased);
  line += program_word;
  for (const std::string& arg : command.args)
    line += " " + platform::sh_word(arg);
  return line + " < /dev/null";
}

// The word the checked run starts its program by.
constexpr std::string_view kFound = "\"$T\"";

// Sets T to the file the suite would start for `program`, or to nothing
// when it would start none, as platform/program_lookup.h finds it: a path
// as it is, a bare name in PATH's non-empty entries (never the working
// directory, which sh's own lookup takes an empty entry for), and in either
// case only a file that is not a directory and may be executed. The run
// then starts "$T", so that no function, alias or hashed path of the
// pasting shell stands in for the program. Only whether it starts is
// decided here: every exit status of a program that started is its own,
// 126 and 127 included.
std::string program_lookup(std::string_view program) {
  const std::string runnable = "[ -x \"$T\" ] && [ ! -d \"$T\" ]";
  if (program.find('/') != std::string_view::npos) {
    return "T=" + platform::sh_word(program) + "; " + runnable + " || T=";
  }
  // PATH is split at its colons alone, and no entry is globbed; the block
  // runs in a subshell, so neither setting reaches the user's shell.
  return "T=; IFS=:; set -f; for d in $PATH; do [ -n \"$d\" ] && T=\"$d\"/" +
         platform::sh_word(program) + " && " + runnable + " && break; T=; done; unset IFS; set +f";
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
  // For a direct run the case judges, the line that finds the program
  // (program_lookup) and what the block stops with when there is none;
  // empty for a run through bash and one whatever it does is ignored.
  std::string lookup;
  std::string not_started;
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
  if (run.direct || !run.piped) {
    one.lookup = program_lookup(one.command.program);
    one.not_started = "stopped: " + label + " did not start: " +
                      (one.command.program.find('/') == std::string::npos
                           ? "PATH holds no program " + one.command.program + " that can be run"
                           : "no program at " + one.command.program + " that can be run");
  }
  if (key.empty()) {
    one.what = "-- " + label + ": " + one.what + "; the case judges only that it starts";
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
    if (one.lookup.empty()) {
      lines.push_back(command_line(one.command, platform::sh_program_word(one.command.program)));
    } else {
      lines.push_back(one.lookup);
      lines.push_back("[ -n \"$T\" ] || { " + echo(one.not_started) + "; exit 1; }");
      lines.push_back(command_line(one.command, kFound));
    }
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
