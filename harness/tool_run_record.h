// What the report keeps of one run of the tool that a case made: enough to
// see why the case failed without the run's whole output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

struct ToolRunRecord {
  // As the report renders commands (command_text.h).
  std::string command = {};
  // The home the run had, as UTF-8; empty when the command named none.
  std::string home = {};
  // -1 when the tool did not exit normally.
  std::int32_t exit_code = -1;
  // How the run ended, as platform::termination_text words it ("killed by
  // signal 11 (SIGSEGV), core dumped"); no line when empty.
  std::string ended = {};
  StreamExcerpt out = {};
  StreamExcerpt err = {};
};

// The record as lines of text, unescaped (each report escapes it as it
// escapes a message), after a header line of its own, so that a reader or a
// script tells it from the failure message before it:
//
//   ---- golden_setup: tool run 1 ----
//   command: /root/target/debug/kiv setup testid
//   home: /tmp/.tmpXEWys0
//   exit code: 3
//   ended: exited with code 3
//   -- stdout: empty --
//   -- stderr: 19 bytes --
//   oops: no state dir
//
// A stream cut short shows "-- stderr: 10485760 bytes, the first 2048 and
// the last 2048 shown --", its head, "-- 10481664 bytes left out --" and its
// tail.
// The text ends in a line feed.
void append_tool_run_text(std::string& text, std::string_view case_name, std::size_t number,
                          const ToolRunRecord& record);

// Each record as above, numbered from 1, each after a blank line.
std::string tool_runs_text(std::string_view case_name, std::span<const ToolRunRecord> records);

}  // namespace harness
