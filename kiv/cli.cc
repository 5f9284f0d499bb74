/*
 * Maps kiv's arguments to one of its commands. run_command_line answers help first, then finds the
 * verb in kCommands and checks the count of the remaining arguments against that entry's bounds.
 * It then calls the entry's run function, which checks ids with checked_id, reads the home from
 * the environment and hands off to the command from commands.h. A bad command line surfaces as a
 * UsageError, and otherwise the exit status is whatever the command returns.
 */
#include "kiv/cli.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "kiv/commands.h"
#include "kiv/errors.h"
#include "kiv/home.h"
#include "kiv/id.h"
#include "kiv/output.h"

namespace kiv {
namespace {

using Args = std::vector<std::string_view>;

constexpr std::string_view kUsage =
    "Usage: kiv <command> [arguments]\n"
    "\n"
    "Commands:\n"
    "  setup <id>                 bring listener <id> online, creating it if new\n"
    "  deliver <target> <sender>  store standard input as a message from <sender>\n"
    "                             in the inbox of online listener <target>\n"
    "  stop <id>                  take listener <id> offline, keeping its inbox\n"
    "  stop --all                 take every online listener offline and record them\n"
    "  list [--all]               show online listeners; --all adds offline ones\n"
    "  session-resume             bring back what the last 'stop --all' stopped\n"
    "  cleanup-session            remove the state of offline listeners\n"
    "  --help, -h                 show this text\n"
    "\n"
    "State is kept under $QEL_HOME/kivery. An id is 1 to 64 letters, digits,\n"
    "'_' or '-'.\n";

int run_setup(const Args& args) {
  // args[0] exists because setup's entry requires exactly one argument, and run_command_line
  // checks that before calling.
  const std::string id = checked_id(args[0], "listener");
  return setup(Home::from_environment(), id);
}

int run_deliver(const Args& args) {
  const std::string target = checked_id(args[0], "target");
  const std::string sender = checked_id(args[1], "sender");
  return deliver(Home::from_environment(), target, sender);
}

int run_stop(const Args& args) {
  // "--all" is itself a valid id; as the argument of stop it is taken as
  // the option, which is what anyone typing it means.
  if (args[0] == "--all") return stop_all(Home::from_environment());
  const std::string id = checked_id(args[0], "listener");
  return stop(Home::from_environment(), id);
}

int run_list(const Args& args) {
  // list takes zero or one argument, and a present one must be "--all", so a non-empty args means
  // include_offline.
  if (!args.empty() && args[0] != "--all") {
    throw UsageError("unknown option " + in_quotes(args[0]) + " for 'list'");
  }
  return list(Home::from_environment(), !args.empty());
}

int run_session_resume(const Args&) {
  return session_resume(Home::from_environment());
}

int run_cleanup_session(const Args&) {
  return cleanup_session(Home::from_environment());
}

struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::size_t min_args;
  std::size_t max_args;
  int (*run)(const Args& args);
};

// Names are distinct, so lookup order does not matter; synopsis is used only in the wrong-count
// message.
constexpr Command kCommands[] = {
    {"setup", "setup <id>", 1, 1, run_setup},
    {"deliver", "deliver <target> <sender>", 2, 2, run_deliver},
    {"stop", "stop <id> | stop --all", 1, 1, run_stop},
    {"list", "list [--all]", 0, 1, run_list},
    {"session-resume", "session-resume", 0, 0, run_session_resume},
    {"cleanup-session", "cleanup-session", 0, 0, run_cleanup_session},
};

}  // namespace

std::string_view usage_text() {
  return kUsage;
}

int run_command_line(const Args& args) {
  if (args.empty()) throw UsageError("no command given");
  const std::string_view name = args[0];
  // Help is answered before the table lookup, on standard output with kExitOk, and any arguments
  // after it are ignored.
  if (name == "--help" || name == "-h") {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    finish_output();
    return kExitOk;
  }
  for (const auto& command : kCommands) {
    if (command.name != name) continue;
    const Args rest(args.begin() + 1, args.end());
    // For "deliver a", rest has 1 argument, fewer than 2, giving "wrong number of arguments for
    // 'deliver'; expected: kiv deliver <target> <sender>".
    if (rest.size() < command.min_args || rest.size() > command.max_args) {
      throw UsageError("wrong number of arguments for '" + std::string(name) + "'; expected: kiv " +
                       std::string(command.synopsis));
    }
    return command.run(rest);
  }
  // This is reached only when no entry's name matched.
  throw UsageError("unknown command " + in_quotes(name));
}

}  // namespace kiv
