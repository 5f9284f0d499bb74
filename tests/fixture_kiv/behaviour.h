// How a copy of the fixture tool departs from the tool's contract, read from
// a file beside it. Each line is "<what> <command> <value>", where <command>
// is the tool's first argument or "*" for any; the first line that matches
// wins, and a command no line names behaves as the contract says:
//
//   exit   <command> <code>   exit with this 32-bit code: decimal, 0x hex, or
//                             negative ("0x80000000", "4294967295", "-1")
//   stderr <command> <text>   write this to standard error instead of the
//                             command's usual text (an empty text: nothing)
//   stderr-repeat <command> <count> <text>
//                             the same with the text written <count> times,
//                             for output too large to spell out
//   stdout <command> <text>   write this to standard output
//   ready  setup <how>        the ready marker is "none" (not made), a "dir",
//                             a "symlink" to a directory, a "dangling"
//                             symlink, or "misplaced" under $HOME instead of
//                             $QEL_HOME
//   remove <command> self     once the command has run, the executable is no
//                             longer at its path, so the next call cannot
//                             start
//   signal <command> <number> once the command has written its output, the
//                             tool is killed by this signal, leaving no core
//                             file (POSIX only; on Windows a crash is a
//                             status, which "exit" gives: 0xC0000005)
//
// Texts take the escapes \n, \r, \t, \\ and \xHH.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fixture_kiv {

class Behaviour {
 public:
  // The behaviour in `file`; the contract's own when there is no such file.
  // Throws std::runtime_error for a line it cannot read.
  static Behaviour read(const std::filesystem::path& file);

  std::optional<std::uint32_t> exit_code(std::string_view command) const;
  std::optional<std::string> stderr_text(std::string_view command) const;
  std::optional<std::string> stdout_text(std::string_view command) const;
  std::optional<std::string> ready(std::string_view command) const;
  bool removes_itself(std::string_view command) const;
  std::optional<int> signal(std::string_view command) const;

 private:
  struct Rule {
    std::string what;
    std::string command;
    std::string value;
  };

  std::optional<std::string> find(std::string_view what, std::string_view command) const;

  std::vector<Rule> rules_;
};

// The text with the escapes above undone. Throws std::runtime_error.
std::string unescape(std::string_view text);

// The text with "\", line breaks, tabs and bytes outside printable ASCII
// written as escapes, so that it fits on one line of a log.
std::string escape(std::string_view text);

}  // namespace fixture_kiv
