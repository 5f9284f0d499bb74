#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/escape.h"
#include "platform/command_line-windows.h"
#include "platform/error.h"
#include "platform/shell_line-windows.h"
#include "platform/wide-windows.h"
#include "support/isolated_home.h"
#include "support/reproduced_run.h"
#include "support/reproduction.h"

namespace support {

namespace {

// What stands for the home in the commands the block is built from; every
// value under it is rebased onto the block's own home, %GK_HOME%.
constexpr std::string_view kHome = "C:\\.golden-kiv-home";

// Names the block's home, in the temporary directory.
constexpr std::string_view kDrawHome = "set \"GK_HOME=%TEMP%\\golden-kiv-%RANDOM%%RANDOM%\"";

// Every line is one command with a guard of its own: wine's cmd.exe binds
// only the first command of a `&` chain to the `if` before it, where
// Windows' binds the whole chain, and a line of one command reads alike on
// both. Echo is `echo:`, since wine's takes the `(` of `echo(` for a block's
// start. The block's variables (GK_...) are the child cmd.exe's, which the
// tools it runs inherit.
std::string guarded(std::string_view line) {
  return "if not defined GK_STOP " + std::string(line);
}

// A line the block prints, as the report shows text, on one line.
std::string echo(std::string_view text) {
  std::string shown = harness::report_text(text);
  for (char& c : shown) {
    if (c == '\n') c = ' ';
  }
  return "echo:" + platform::cmd_escaped(shown);
}

// The two lines that stop the block when `condition` (if-clauses) holds:
// the message, then the guard every later line reads.
void stop_if(std::vector<std::string>& lines, std::string_view condition,
             std::string_view message) {
  lines.push_back(guarded(std::string(condition) + " " + echo(message)));
  lines.push_back(guarded(std::string(condition) + " set GK_STOP=1"));
}

// `set NAME=value` for a variable of a run, a value under the home read
// from GK_HOME (between quotes, which keep whatever the home's path holds
// as it is). None when the rest of such a value holds what cmd.exe would
// read between quotes too.
std::optional<std::string> set_line(std::string_view name, std::string_view value) {
  if (value.starts_with(kHome)) {
    const std::string_view rest = value.substr(kHome.size());
    if (rest.empty() || rest.front() == '\\') {
      if (rest.find_first_of("%\"") != std::string_view::npos) return std::nullopt;
      return "set \"" + platform::cmd_escaped(name) + "=%GK_HOME%" + std::string(rest) + "\"";
    }
  }
  return "set " + platform::cmd_escaped(name) + "=" + platform::cmd_escaped(value);
}

// The file the suite would start for the command now, as its lookup finds
// it; the program as the command names it when the lookup finds none.
std::string program_file(const platform::Command& command) {
  try {
    return platform::program_path(command);
  } catch (const platform::Error&) {
    return command.program;
  }
}

// %errorlevel% shows the 32-bit status as signed, as the golden file holds
// it.
std::string shown_to_cmd(std::int32_t golden) {
  return std::to_string(golden);
}

// The if-clauses under which a run's status (GK_STATUS) stops the block;
// empty when none does.
std::string stops_when(const ReproducedRun& run) {
  switch (run.judgement) {
    case RunJudgement::kGoldenExit:
      return "if not \"%GK_STATUS%\"==\"" + shown_to_cmd(run.golden) + "\"";
    case RunJudgement::kNoGolden: return "if defined GK_STATUS";
    case RunJudgement::kIgnored:
    case RunJudgement::kStarts: break;
  }
  return "";
}

// The settings file written byte for byte: set /p writes its prompt with
// no line break after it, and a caret before each quote keeps cmd.exe from
// reading what follows as quoted. It writes in the console's code page, so
// a text beyond ASCII is written with the console in UTF-8 (65001) and the
// code page it had is put back at once.
void write_settings(std::vector<std::string>& lines) {
  const std::string text = home_settings_text();
  const std::string file = "\"%GK_HOME%\\.claude\\settings.json\"";
  bool ascii = true;
  for (const char c : text)
    ascii &= static_cast<unsigned char>(c) < 0x80;
  if (!ascii) {
    lines.push_back(guarded("set GK_CODE_PAGE="));
    lines.push_back(guarded("for /f \"tokens=2 delims=:.\" %G in ('chcp') do set GK_CODE_PAGE=%G"));
    lines.push_back(guarded("chcp 65001 >nul"));
  }
  lines.push_back(guarded(">" + file + " <nul set /p =" + platform::cmd_escaped(text)));
  if (!ascii) lines.push_back(guarded("if defined GK_CODE_PAGE chcp %GK_CODE_PAGE% >nul"));
  stop_if(lines, "if not exist " + file, "stopped: the settings file could not be written");
}

}  // namespace

harness::Reproduction reproduction(const platform::Command& command, std::string_view,
                                   std::string_view) {
  std::vector<std::string> argv;
  argv.reserve(command.args.size() + 1);
  argv.push_back(command.program);
  argv.insert(argv.end(), command.args.begin(), command.args.end());
  try {
    return {"command line", platform::wide_to_wtf8(platform::build_command_line(argv))};
  } catch (const platform::Error&) {
    // A program no command line can name (a double quote in it) is told by
    // the run's own error.
    return {};
  }
}

std::string reproduction_block(std::span<const contract::Run> runs) {
  // The first line starts the child cmd.exe that reads the rest; it alone
  // sets GK_BLOCK_SHELL, so that the last line never ends the user's own.
  std::vector<std::string> lines = {
      "cmd /d /q /v:off /e:on /k set GK_BLOCK_SHELL=1",
      "set GK_STOP=",
      // Between quotes, whatever the temporary directory's path holds is
      // kept as it is. cmd.exe seeds %RANDOM% with the time in seconds, so
      // blocks pasted within a second draw the same names: a name that is
      // taken is drawn again, and a home that is there still stops the
      // block rather than being used.
      std::string(kDrawHome),
      "if exist \"%GK_HOME%\" " + std::string(kDrawHome),
      "if exist \"%GK_HOME%\" " + std::string(kDrawHome),
      "if exist \"%GK_HOME%\" set GK_STOP=1",
      guarded("mkdir \"%GK_HOME%\\.claude\""),
      guarded("if not exist \"%GK_HOME%\\.claude\" set GK_STOP=1"),
      "if defined GK_STOP " + echo("stopped: the home could not be made"),
      // Between quotes, whatever the path holds is printed as it is.
      guarded("<nul set /p \"=home: %GK_HOME%\""),
      guarded(echo(" (left in place)")),
  };
  write_settings(lines);
  std::size_t number = 0;
  for (const contract::Run& run : runs) {
    const ReproducedRun one =
        reproduced_run(run, ++number, std::filesystem::path{std::string(kHome)}, shown_to_cmd);
    const std::string program = program_file(one.command);
    lines.push_back(guarded(echo(one.heading)));
    lines.push_back(guarded("set GK_PROGRAM=" + platform::cmd_escaped(program)));
    if (one.must_start) {
      const std::string not_there =
          one.not_started("no program at " + program + " that can be run");
      stop_if(lines, "if not exist \"%GK_PROGRAM%\"", not_there);
      // A directory: it holds at least its own entry.
      stop_if(lines, "if exist \"%GK_PROGRAM%\\*\"", not_there);
    }
    for (const auto& [name, value] : one.command.env_overrides) {
      const std::optional<std::string> set = set_line(name, value);
      if (!set) return "";
      lines.push_back(guarded(*set));
    }
    // Standard input is NUL, which the tool reads as closed; the console
    // would hand it the lines pasted after this one.
    std::string command = "<nul \"%GK_PROGRAM%\"";
    for (const std::string& arg : one.command.args)
      command += " " + platform::cmd_word(arg, false);
    lines.push_back(guarded(command));
    lines.push_back(guarded("set GK_STATUS=%errorlevel%"));
    lines.push_back(guarded(echo("exit status: ") + "%GK_STATUS%"));
    if (const std::string when = stops_when(one); !when.empty()) stop_if(lines, when, one.stop);
  }
  lines.push_back(
      guarded(echo("every run ended as the case judges it; what the tool wrote is above")));
  lines.push_back("set GK_RESULT=0");
  lines.push_back("if defined GK_STOP set GK_RESULT=1");
  lines.push_back("if defined GK_BLOCK_SHELL exit %GK_RESULT%");

  std::string text =
      "to reproduce the case by hand, paste these lines into cmd.exe (a child cmd.exe runs "
      "them):\n";
  for (const std::string& line : lines) {
    // cmd.exe ends a typed line at a line break, and a line the report
    // would show escaped would name another file once pasted (cmd.exe has
    // no way to write a byte by its number): such a case gets no block.
    if (platform::breaks_cmd_line(line) || harness::report_text(line) != line) return "";
    text += line + "\n";
  }
  return text;
}

}  // namespace support
