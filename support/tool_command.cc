/*
 * Builds the commands that start the tool under a given home and runs them, recording each run in
 * the case journal when one is open. tool_command starts the tool by effective_tool_path.
 * piped_tool_command hands bash a script with default_tool_path put in place of {}. Both give the
 * same environment, with HOME and USERPROFILE set to the home. run fills a record before the
 * start, then adds the outcome: output excerpts and how it ended, how it was cut short, or the
 * launch error. The record is always written before an exception is rethrown.
 */
#include "support/tool_command.h"

#include <string_view>

#include "harness/case_journal.h"
#include "harness/command_text.h"
#include "platform/error.h"
#include "platform/path_text.h"
#include "platform/shell_syntax.h"
#include "platform/termination.h"
#include "support/isolated_home.h"
#include "support/reproduction.h"
#include "support/tool_path.h"

namespace support {

std::vector<std::pair<std::string, std::string>> tool_environment(
    const std::filesystem::path& home, const std::filesystem::path& tool) {
  // KIV and LIVE carry the path as tool_path_text writes it, and LIVE appends a word, so a text T
  // gives "T live".
  const std::string tool_text = tool_path_text(tool);
  return {
      {"HOME", platform::path_to_utf8(home)},
      {"USERPROFILE", platform::path_to_utf8(home)},
      {"QEL_HOME", platform::path_to_utf8(home / ".qel")},
      {"KIV", tool_text},
      {"LIVE", tool_text + " live"},
  };
}

platform::Command tool_command(const std::filesystem::path& home) {
  const auto tool = effective_tool_path();
  return platform::Command{platform::path_to_utf8(tool), {}, tool_environment(home, tool)};
}

platform::Command piped_tool_command(const std::filesystem::path& home,
                                     std::string_view script_template) {
  // A piped run uses default_tool_path, where tool_command uses effective_tool_path.
  const auto tool = default_tool_path();
  std::string script(script_template);
  // Only the first {} is replaced, by the path as one sh word. A template with no {} goes to bash
  // unchanged.
  if (const auto at = script.find("{}"); at != std::string::npos) {
    script.replace(at, 2, platform::sh_word(tool_path_text(tool)));
  }
  return platform::Command{"bash", {"-c", std::move(script)}, tool_environment(home, tool)};
}

namespace {

// Gives the first HOME override's value, or "" when the command sets none.
std::string home_of(const platform::Command& command) {
  for (const auto& [name, value] : command.env_overrides) {
    if (name == "HOME") return value;
  }
  return "";
}

// The script of a command piped_tool_command made: the only commands the
// suite hands to bash.
std::string piped_script_of(const platform::Command& command) {
  // Any other shape gives "", which bash_meaning takes as a run not made through bash.
  if (command.program == "bash" && command.args.size() == 2 && command.args[0] == "-c") {
    return command.args[1];
  }
  return "";
}

// What a launch failure's record names as the program: the path the lookup
// found (and the start then failed on), or why it found none.
std::string looked_up(const platform::Command& command) {
  try {
    return platform::program_path(command);
  } catch (const platform::Error& error) {
    return command.program + ", which the lookup did not find: " + error.what();
  }
}

void keep_output(harness::ToolRunRecord& record, const platform::Command& command,
                 const platform::CommandResult& result) {
  // exit_code is set only when the result has one, and is left untouched otherwise.
  if (platform::has_exit_code(result)) record.exit_code = result.exit_code;
  record.ended = ended_text(command, result);
  record.abnormal_end = abnormal_end(command, result);
  record.out = harness::excerpt_of(result.stdout_bytes);
  record.err = harness::excerpt_of(result.stderr_bytes);
}

harness::CutShort cut_short_of(platform::CutShortBy how) {
  switch (how) {
    case platform::CutShortBy::kInterruption: return harness::CutShort::kEnded;
    case platform::CutShortBy::kEndAtOnce: return harness::CutShort::kEndedAtOnce;
    case platform::CutShortBy::kKill: return harness::CutShort::kKilled;
  }
  // Reached only for a value outside the three listed enumerators.
  return harness::CutShort::kEnded;
}

// Tells the journal that the run has ended, however it ends.
struct RunNoted {
  // Made before the process starts and destroyed on every way out of run, the rethrows included,
  // so each started note gets its ended note.
  explicit RunNoted(std::string command) { harness::note_run_started(std::move(command)); }
  ~RunNoted() { harness::note_run_ended(); }
  RunNoted(const RunNoted&) = delete;
  RunNoted& operator=(const RunNoted&) = delete;
};

// What bash's status says of the tool, for a run through bash whose status
// is bash's own; empty otherwise.
std::string bash_meaning(const platform::Command& command, const platform::Termination& end) {
  // Only a normal exit of bash is read for the tool; a bash that ended otherwise gives no meaning.
  if (piped_script_of(command).empty() || !platform::exited_normally(end)) return "";
  return platform::bash_status_text(end.exit_code);
}

}  // namespace

std::string ended_text(const platform::Command& command, const platform::Termination& end) {
  const std::string meaning = bash_meaning(command, end);
  const std::string text = platform::termination_text(end);
  return meaning.empty() ? text : text + ": " + meaning;
}

std::string abnormal_end(const platform::Command& command, const platform::Termination& end) {
  // An end is abnormal if it is not a normal exit, or if it is a normal bash exit whose status
  // bash_status_text gives a meaning for.
  if (!platform::exited_normally(end) || !bash_meaning(command, end).empty()) {
    return ended_text(command, end);
  }
  return "";
}

platform::CommandResult run(const platform::Command& command) {
  // With no journal open, the command runs and nothing is recorded.
  if (!harness::journal_open()) return platform::run_process(command);
  // Only the excerpts of the output are copied into the record.
  const std::string home = home_of(command);
  // Filled before the start, so even a launch failure reports the command, home, environment and
  // reproduction line.
  harness::ToolRunRecord record{.command = harness::command_text(command),
                                .home = home,
                                .environment = command.env_overrides,
                                .piped_script = piped_script_of(command),
                                .reproduction = reproduction(command, home, home_settings_text())};
  const RunNoted noted(record.command);
  try {
    platform::CommandResult result = platform::run_process(command);
    keep_output(record, command, result);
    harness::record_tool_run(std::move(record));
    return result;
  } catch (const platform::InterruptedRun& interrupted) {
    record.cut_short = cut_short_of(interrupted.how());
    keep_output(record, command, interrupted.captured());
    harness::record_tool_run(std::move(record));
    throw;
  } catch (const platform::Error& error) {
    // A launch failure has no output. The record instead names the path the lookup found or why it
    // found none.
    record.launch_error = error.what();
    record.program_path = looked_up(command);
    harness::record_tool_run(std::move(record));
    throw;
  }
}

}  // namespace support
