/*
 * Turns one contract run into a ReproducedRun: its command from a direct, piped or plain run, the
 * heading the block prints, and how the case judges it. A run made after the checks is ignored,
 * and a run with no key is judged only on starting. Otherwise the golden exit code for the key is
 * read now. A failed read becomes kNoGolden instead of escaping, so the block still gets a line
 * for that run.
 */
#include "support/reproduced_run.h"

#include <exception>
#include <span>

#include "support/golden.h"
#include "support/tool_command.h"

namespace support {

namespace {

// Joins the words with single spaces and adds no quoting, so {"stop", "--all"} gives "stop --all".
std::string spaced_words(std::span<const std::string_view> args) {
  std::string text;
  for (const std::string_view arg : args)
    text += (text.empty() ? "" : " ") + std::string(arg);
  return text;
}

}  // namespace

std::string ReproducedRun::not_started(std::string_view why) const {
  return "stopped: " + label + " did not start: " + std::string(why);
}

ReproducedRun reproduced_run(const contract::Run& run, std::size_t number,
                             const std::filesystem::path& home, ShownExitCode shown) {
  ReproducedRun one;
  one.label = "run " + std::to_string(number);
  std::string what;
  std::string_view key;
  if (run.direct) {
    one.command = tool_command(home);
    one.command.args.assign(run.direct->args.begin(), run.direct->args.end());
    what = spaced_words(run.direct->args);
    key = run.direct->key;
  } else if (run.piped) {
    one.command = piped_tool_command(home, run.piped->script);
    std::string script(run.piped->script);
    // Only the first {} is replaced, by the bare name kiv, for the heading alone. The command got
    // the tool's path from piped_tool_command.
    if (const auto at = script.find("{}"); at != std::string::npos) script.replace(at, 2, "kiv");
    what = script + ", through bash";
    key = run.piped->key;
  } else {
    one.command = tool_command(home);
    one.command.args.assign(run.args.begin(), run.args.end());
    what = spaced_words(run.args);
  }
  const std::string lead = "-- " + one.label + ": " + what + "; ";
  if (run.after_checks) {
    one.heading = lead + "made once every check passed, and whatever it does is ignored";
    return one;
  }
  // This is set only past the after_checks return, so an ignored run keeps must_start false. A
  // piped run starts bash, not the tool.
  one.must_start = !run.piped;
  if (key.empty()) {
    one.judgement = RunJudgement::kStarts;
    one.heading = lead + "the case judges only that it starts";
    return one;
  }
  const std::string file = exit_code_file_name(key);
  try {
    one.golden = expected_exit_code(key);
    // shown writes the code in the block shell's form. For sh, a golden 256 becomes "256 (0 to
    // sh)".
    const std::string wanted = shown(one.golden);
    one.judgement = RunJudgement::kGoldenExit;
    one.heading = lead + "the case wants exit code " + wanted + ", as " + file + " holds it";
    one.stop = "stopped: " + one.label + " did not exit with " + wanted + ", the golden exit code";
  } catch (const std::exception& error) {
    one.judgement = RunJudgement::kNoGolden;
    one.heading = lead + file + " could not be read: " + error.what();
    one.stop = "stopped: " + one.label + " has no golden exit code to be judged by";
  }
  return one;
}

}  // namespace support
