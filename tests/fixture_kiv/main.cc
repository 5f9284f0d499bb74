// A fixture kiv for the suite's end-to-end tests: it keeps the tool's
// contract (markers, the ready marker under QEL_HOME, the golden exit codes)
// unless the behaviour file beside it says to break one thing, and logs every
// call to the directory FIXTURE_LOG names, one file a call, so that calls
// made at once cannot interleave. The files are numbered 000001.log on, each
// call taking the first free number with an exclusive create: calls made one
// after another are numbered in their order, and calls made at once can
// never share a file.
//
// The log file of a call:
//   call <own name without extension> <arguments...>
//   env <NAME=VALUE>      for each of HOME, USERPROFILE, QEL_HOME, KIV, LIVE
//                         and PATH, in any spelling, as inherited
//   settings <the host settings file, or "(none)">
//   stdin <what standard input held, escaped>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fixture_kiv/behaviour.h"
#include "tests/fixture_kiv/system.h"

namespace fixture_kiv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLoggedNames[] = {"HOME", "USERPROFILE", "QEL_HOME",
                                             "KIV",  "LIVE",        "PATH"};

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string read_whole(std::istream& in) {
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_log(const fs::path& dir, const std::string& tag, const std::vector<std::string>& args,
               const std::string& input) {
  std::string log = "call " + tag;
  for (const auto& arg : args)
    log += " " + arg;
  log += "\n";
  for (const auto& entry : environment_entries()) {
    // "=C:=C:\dir" entries have a name that starts with "=".
    const auto equals = entry.find('=', 1);
    if (equals == std::string::npos) continue;
    for (const auto name : kLoggedNames) {
      if (same_name_ignoring_case(std::string_view(entry).substr(0, equals), name))
        log += "env " + entry + "\n";
    }
  }
  std::ifstream settings(fs::path(env_or_empty("HOME")) / ".claude" / "settings.json",
                         std::ios::binary);
  log += "settings " + (settings ? read_whole(settings) : std::string("(none)")) + "\n";
  log += "stdin " + escape(input) + "\n";

  for (unsigned number = 1;; ++number) {
    std::string name = std::to_string(number);
    name.insert(0, name.size() < 6 ? 6 - name.size() : 0, '0');
    if (create_new_file(dir / (name + ".log"), log)) return;
  }
}

void make_ready_marker(const std::string& how, const std::string& id) {
  const fs::path qel_home = env_or_empty("QEL_HOME");
  const fs::path kivery =
      (how == "misplaced" ? fs::path(env_or_empty("HOME")) : qel_home) / "kivery";
  fs::create_directories(kivery / id);
  const fs::path marker = kivery / id / "ready";
  if (how == "dir") {
    fs::create_directory(marker);
  } else if (how == "symlink") {
    fs::create_directories(qel_home / "target");
    fs::create_directory_symlink(qel_home / "target", marker);
  } else if (how == "dangling") {
    fs::create_symlink(qel_home / "nothing-here", marker);
  } else {
    std::ofstream file(marker, std::ios::binary);
    if (!file) throw std::runtime_error("cannot write the ready marker");
  }
}

// The contract's own behaviour; returns the exit code.
std::uint32_t conform(const Behaviour& behaviour, const std::vector<std::string>& args,
                      const std::string& input, std::string& err) {
  const std::string command = args.empty() ? "" : args[0];
  const std::string id = args.size() > 1 ? args[1] : "";
  const fs::path kivery = fs::path(env_or_empty("QEL_HOME")) / "kivery";
  if (command == "setup") {
    const auto ready = behaviour.ready(command).value_or("file");
    if (ready != "none") make_ready_marker(ready, id);
    err = "READY:" + id + "\n";
    return 0;
  }
  if (command == "deliver") {
    // Anything delivered must have come in as one line.
    if (input.empty() || !input.ends_with('\n')) {
      err = "deliver: no message on standard input\n";
      return 3;
    }
    if (fs::exists(kivery / id / "ready")) {
      err = "SENT:" + id + "\n";
      return 0;
    }
    err = "NO_PERCH:" + id + "\n";
    return 1;
  }
  if (command == "stop") {
    err = "STOPPED:" + id + "\n";
    return 0;
  }
  if (command == "list") {
    err = "No online listeners. Pass --all to include offline.\n";
    return 0;
  }
  if (command == "cleanup-session" || command == "session-resume") return 0;
  err = "unknown command '" + command + "'\nUsage: kiv <command>\n";
  return 2;
}

int run(int argc, char** argv) {
  use_binary_output();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const fs::path self = own_executable();
  const Behaviour behaviour = Behaviour::read(fs::path(self).replace_extension(".behaviour"));
  // The contract leaves standard input alone except for deliver; reading it
  // always shows what every form of the command was given.
  const std::string input = read_whole(std::cin);
  if (const char* log_dir = std::getenv("FIXTURE_LOG"); log_dir && *log_dir)
    write_log(log_dir, self.stem().string(), args, input);

  const std::string command = args.empty() ? "" : args[0];
  std::string err;
  std::uint32_t code = conform(behaviour, args, input, err);
  if (const auto text = behaviour.stderr_text(command)) err = *text;
  if (const auto code_override = behaviour.exit_code(command)) code = *code_override;
  const std::string out = behaviour.stdout_text(command).value_or("");
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  if (std::fflush(stdout) != 0 || std::fflush(stderr) != 0)
    throw std::runtime_error("cannot write the output");
  if (behaviour.removes_itself(command)) remove_own_executable(self);
  if (const auto signal = behaviour.signal(command)) die_by_signal(*signal);
  // Converted modulo 2^32: the process's status is these 32 bits.
  return static_cast<int>(code);
}

}  // namespace
}  // namespace fixture_kiv

int main(int argc, char** argv) {
  try {
    return fixture_kiv::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fixture_kiv: %s\n", error.what());
    return 125;
  }
}
