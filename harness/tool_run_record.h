// What the report keeps of one run of the tool that a case made: enough to
// see why the case failed without the run's whole output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

// The first and last few KiB of what a run wrote to one stream.
struct StreamExcerpt {
  // How many bytes the stream held.
  std::size_t total = 0;
  std::string head = {};
  // Empty unless the middle was left out.
  std::string tail = {};

  std::size_t left_out() const { return total - head.size() - tail.size(); }
};

// How much of each end of a stream is kept.
inline constexpr std::size_t kExcerptBytes = 2048;

// A stream no longer than two excerpts is kept whole; a longer one loses
// its middle. The cuts fall between UTF-8 sequences, so that a character is
// not split into bytes that read as invalid.
StreamExcerpt excerpt_of(std::string_view bytes, std::size_t keep = kExcerptBytes);

// How to run a recorded command again by hand, where the platform gives one
// run its own line: a label ("command line") and the line itself
// (support/reproduction.h).
struct Reproduction {
  std::string label = {};
  std::string line = {};
};

// Whether an interruption cut a run short, and how it ended the run: the
// run ended once told of it; it started too late to be told (on Windows,
// after the console had told the runs going) and was ended at once; or it
// was still running after the grace period, or at a second interruption, and
// was killed.
enum class CutShort { kNo, kEnded, kEndedAtOnce, kKilled };

struct ToolRunRecord {
  // As the report renders commands (command_text.h).
  std::string command = {};
  // The home the run had, as UTF-8; empty when the command named none.
  std::string home = {};
  // Whether the home was left in place when its case ended.
  bool home_kept = false;
  // The variables the run set on top of the suite's environment, in the
  // order it set them; never the rest, which may hold secrets.
  std::vector<std::pair<std::string, std::string>> environment = {};
  // The script that pipes the tool its standard input, when a shell runs it;
  // empty when the command's standard input is closed and nothing more.
  std::string piped_script = {};
  Reproduction reproduction = {};
  // Set when the command could not be started: the error, and the path the
  // lookup found or tried (or why it found none). Nothing below is then
  // shown.
  std::string launch_error = {};
  std::string program_path = {};
  // When an interruption cut the run short, what follows is what it had
  // written until then.
  CutShort cut_short = CutShort::kNo;
  // None when the platform reported none (a POSIX run a signal ended); on
  // Windows -1 is a code like any other.
  std::optional<std::int32_t> exit_code = {};
  // How the run ended, as the code that ran it words it ("killed by signal
  // 11 (SIGSEGV), core dumped"); no line when empty.
  std::string ended = {};
  // Set when the tool did not exit on its own (a signal, a crash status,
  // what bash reports of a tool it could not run): how it ended, as above.
  // A failed case names each such run before its last beside its message.
  std::string abnormal_end = {};
  StreamExcerpt out = {};
  StreamExcerpt err = {};
};

// The record as lines of text, unescaped (each report escapes it as it
// escapes a message), after a header line of its own. No line starts with
// "---- ", which a reader of libtest's report takes for the next case's
// section, and every line the tool wrote is marked "| ", so that its output
// can never pass for the suite's:
//
//   == golden_setup: tool run 1 ==
//   command: /root/target/debug/kiv setup testid
//   home: /tmp/.tmpXEWys0
//   environment:
//     HOME=/tmp/.tmpXEWys0
//     ...
//   stdin: closed
//   exit code: 3
//   ended: exited with code 3
//   -- stdout: empty --
//   -- stderr: 19 bytes --
//   | oops: no state dir
//
// A stream cut short shows "-- stderr: 10485760 bytes, the first 2048 and
// the last 2048 shown --", its head, "-- 10481664 bytes left out --" and its
// tail; one whose last line has no line feed says so after it.
// The text ends in a line feed.
void append_tool_run_text(std::string& text, std::string_view case_name, std::size_t number,
                          const ToolRunRecord& record);

// Each record as above, numbered from 1, a blank line between two.
std::string tool_runs_text(std::string_view case_name, std::span<const ToolRunRecord> records);

// For a case that failed after a run that did not exit on its own: one line
// for each such run before the last, whose check the failure usually is,
// so that a crash is not taken for the tool's answer:
//
//   an earlier run did not exit normally: tool run 1 (kiv setup recvr), killed by signal 6
//   (SIGABRT)
//
// "" when there is none.
std::string earlier_abnormal_runs_text(std::span<const ToolRunRecord> records);

}  // namespace harness
