/*
 * Turns a ToolRunRecord into the plain text a failed case's report shows, and trims each captured
 * stream down to its ends. excerpt_of builds the StreamExcerpt a record holds for stdout and
 * stderr. append_tool_run_text writes a header, the command, home, environment, stdin and
 * reproduction lines, then either the launch error or the cut-short line, the exit code and both
 * streams, each through append_stream and append_marked. tool_runs_text numbers several records
 * and joins them, and earlier_abnormal_runs_text names the runs before the last that did not exit
 * on their own.
 */
#include "harness/tool_run_record.h"

#include <string_view>

#include "platform/utf8.h"

namespace harness {

namespace {

// The tool's own lines, each marked, so that none of them can read as a
// line of the report.
void append_marked(std::string& text, std::string_view part, bool note_missing_end = true) {
  // Each pass takes one line with its line feed. A part ending in '\n' leaves nothing, so the loop
  // stops without a note, and an empty part writes nothing at all; "a\nb" gives "| a", "| b", then
  // the note.
  while (!part.empty()) {
    const auto end = part.find('\n');
    text += "| ";
    text += part.substr(0, end);
    text += '\n';
    // npos means the last piece had no line feed; substr(0, npos) has already taken all of it.
    if (end == std::string_view::npos) {
      if (note_missing_end) text += "\\ no line feed at the end\n";
      return;
    }
    part.remove_prefix(end + 1);
  }
}

void append_stream(std::string& text, std::string_view name, const StreamExcerpt& excerpt) {
  // The line is decided by total rather than by head, since a zero-byte stream has neither head
  // nor tail.
  if (excerpt.total == 0) {
    text += "-- " + std::string(name) + ": empty --\n";
    return;
  }
  const std::string total = std::to_string(excerpt.total);
  // Nothing was left out, so the whole stream is in head; the singular "byte" is used only when
  // total is exactly 1.
  if (excerpt.left_out() == 0) {
    text += "-- " + std::string(name) + ": " + total + (excerpt.total == 1 ? " byte" : " bytes") +
            " --\n";
    append_marked(text, excerpt.head);
    return;
  }
  text += "-- " + std::string(name) + ": " + total + " bytes, the first " +
          std::to_string(excerpt.head.size()) + " and the last " +
          std::to_string(excerpt.tail.size()) + " shown --\n";
  // The cut falls inside a line as often as not; its two halves are marked
  // as lines of their own, without a note of a missing line feed.
  append_marked(text, excerpt.head, false);
  // With the header's numbers: 10485760 - 2048 - 2048 = 10481664.
  text += "-- " + std::to_string(excerpt.left_out()) + " bytes left out --\n";
  append_marked(text, excerpt.tail);
}

}  // namespace

// A stream of up to 2 * keep bytes (4096 by default) is kept whole in head, with tail left empty.
StreamExcerpt excerpt_of(std::string_view bytes, std::size_t keep) {
  StreamExcerpt excerpt;
  excerpt.total = bytes.size();
  if (bytes.size() <= 2 * keep) {
    excerpt.head = bytes;
    return excerpt;
  }
  // In the test's 18-byte string with keep 4, the cut at 4 falls inside "é" and head ends at 3.
  // The tail's start, 14, falls inside "€" and moves on to 16, so both halves shrink rather than
  // grow.
  const std::size_t head_end = platform::utf8::boundary_near(bytes, keep, false);
  const std::size_t tail_start = platform::utf8::boundary_near(bytes, bytes.size() - keep, true);
  excerpt.head = bytes.substr(0, head_end);
  excerpt.tail = bytes.substr(tail_start);
  return excerpt;
}

void append_tool_run_text(std::string& text, std::string_view case_name, std::size_t number,
                          const ToolRunRecord& record) {
  // The header starts with "== ", which keeps it clear of the "---- " that opens libtest's case
  // sections.
  text += "== " + std::string(case_name) + ": tool run " + std::to_string(number) + " ==\n";
  text += "command: " + record.command + "\n";
  if (!record.home.empty()) {
    text += "home: " + record.home + (record.home_kept ? " (kept)" : "") + "\n";
  }
  if (!record.environment.empty()) {
    text += "environment:\n";
    for (const auto& [name, value] : record.environment)
      text += "  " + name + "=" + value + "\n";
  }
  if (record.piped_script.empty()) {
    text += "stdin: closed\n";
  } else {
    text +=
        "stdin: closed; the tool reads what the script pipes to it: " + record.piped_script + "\n";
  }
  if (!record.reproduction.line.empty()) {
    text += record.reproduction.label + ": " + record.reproduction.line + "\n";
  }
  // A launch error ends the record here: there is no exit code, no cut-short line and no streams,
  // since the tool never ran.
  if (!record.launch_error.empty()) {
    text += "program: " + record.program_path + "\n";
    text += "not started: " + record.launch_error + "\n";
    return;
  }
  // The interruption line comes before the exit code and streams, so it reads as a preface to the
  // partial output that follows.
  switch (record.cut_short) {
    case CutShort::kNo: break;
    case CutShort::kEnded:
      text += "interrupted: the run was cut short; its output until then\n";
      break;
    case CutShort::kEndedAtOnce:
      text +=
          "interrupted: the run started too late to be told of the interruption and was ended at "
          "once; its output until then\n";
      break;
    case CutShort::kKilled:
      text +=
          "interrupted: the run was cut short, and killed after the grace period or at a second "
          "interruption; its output until then\n";
      break;
  }
  // Only an absent code is worded as an abnormal end, so -1 prints like any other code.
  if (record.exit_code) {
    text += "exit code: " + std::to_string(*record.exit_code) + "\n";
  } else {
    text += "exit code: none, the tool did not exit normally\n";
  }
  if (!record.ended.empty()) text += "ended: " + record.ended + "\n";
  append_stream(text, "stdout", record.out);
  append_stream(text, "stderr", record.err);
}

std::string tool_runs_text(std::string_view case_name, std::span<const ToolRunRecord> records) {
  std::string text;
  // The blank line goes before every record but the first; an empty span gives "".
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) text += '\n';
    append_tool_run_text(text, case_name, i + 1, records[i]);
  }
  return text;
}

std::string earlier_abnormal_runs_text(std::span<const ToolRunRecord> records) {
  std::string text;
  // The condition i + 1 < size skips the last record, whose failure the report already shows. In
  // this form an empty span simply runs no passes.
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    const ToolRunRecord& record = records[i];
    if (record.abnormal_end.empty()) continue;
    text += "an earlier run did not exit normally: tool run " + std::to_string(i + 1) + " (" +
            record.command + "), " + record.abnormal_end + "\n";
  }
  return text;
}

}  // namespace harness
