#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "harness/escape.h"
#include "harness/paste_form.h"
#include "platform/shell_syntax.h"
#include "support/isolated_home.h"
#include "support/reproduced_run.h"
#include "support/reproduction.h"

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

// A line the block prints, as the report shows text: what it quotes of a
// path or a message cannot reach the terminal raw. printf, since dash's echo
// reads backslashes.
std::string echo(std::string_view text) {
  return "printf '%s\\n' " + platform::sh_word(harness::report_text(text));
}

// A golden exit code as sh compares it: sh sees the low 8 bits of an exit
// status.
unsigned seen_by_sh(std::int32_t golden) {
  return static_cast<std::uint32_t>(golden) & 0xFFu;
}

std::string shown_to_sh(std::int32_t golden) {
  const std::string seen = std::to_string(seen_by_sh(golden));
  const std::string value = std::to_string(golden);
  return value + (seen == value ? "" : " (" + seen + " to sh)");
}

// The sh test a run's status $s must pass; empty when none stops the block.
std::string status_test(const ReproducedRun& run) {
  switch (run.judgement) {
    case RunJudgement::kGoldenExit:
      return "[ \"$s\" -eq " + std::to_string(seen_by_sh(run.golden)) + " ]";
    case RunJudgement::kNoGolden: return "false";
    case RunJudgement::kIgnored:
    case RunJudgement::kStarts: break;
  }
  return "";
}

// Why the block found no program to start, as program_lookup looks.
std::string not_found(const std::string& program) {
  return program.find('/') == std::string::npos
             ? "PATH holds no program " + program + " that can be run"
             : "no program at " + program + " that can be run";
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
    const ReproducedRun one = reproduced_run(run, ++number, kHome, shown_to_sh);
    lines.push_back(echo(one.heading));
    if (one.must_start) {
      lines.push_back(program_lookup(one.command.program));
      lines.push_back("[ -n \"$T\" ] || { " +
                      echo(one.not_started(not_found(one.command.program))) + "; exit 1; }");
      lines.push_back(command_line(one.command, kFound));
    } else {
      lines.push_back(command_line(one.command, platform::sh_program_word(one.command.program)));
    }
    lines.push_back("s=$?; printf 'exit status: %s\\n' \"$s\"");
    if (const std::string test = status_test(one); !test.empty())
      lines.push_back(test + " || { " + echo(one.stop) + "; exit 1; }");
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
