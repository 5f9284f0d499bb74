#include "harness/tool_run_record.h"

#include <string_view>

#include "platform/utf8.h"

namespace harness {

namespace {

void append_stream(std::string& text, std::string_view name, const StreamExcerpt& excerpt) {
  if (excerpt.total == 0) {
    text += "-- " + std::string(name) + ": empty --\n";
    return;
  }
  auto ended = [&](std::string_view part) {
    text += part;
    if (!part.empty() && part.back() != '\n') text += '\n';
  };
  const std::string total = std::to_string(excerpt.total);
  if (excerpt.left_out() == 0) {
    text += "-- " + std::string(name) + ": " + total + (excerpt.total == 1 ? " byte" : " bytes") +
            " --\n";
    ended(excerpt.head);
    ended(excerpt.tail);
    return;
  }
  text += "-- " + std::string(name) + ": " + total + " bytes, the first " +
          std::to_string(excerpt.head.size()) + " and the last " +
          std::to_string(excerpt.tail.size()) + " shown --\n";
  ended(excerpt.head);
  text += "-- " + std::to_string(excerpt.left_out()) + " bytes left out --\n";
  ended(excerpt.tail);
}

}  // namespace

StreamExcerpt excerpt_of(std::string_view bytes, std::size_t keep) {
  StreamExcerpt excerpt;
  excerpt.total = bytes.size();
  if (bytes.size() <= 2 * keep) {
    excerpt.head = bytes;
    return excerpt;
  }
  const std::size_t head_end = platform::utf8::boundary_near(bytes, keep, false);
  const std::size_t tail_start = platform::utf8::boundary_near(bytes, bytes.size() - keep, true);
  excerpt.head = bytes.substr(0, head_end);
  excerpt.tail = bytes.substr(tail_start);
  return excerpt;
}

void append_tool_run_text(std::string& text, std::string_view case_name, std::size_t number,
                          const ToolRunRecord& record) {
  text += "---- " + std::string(case_name) + ": tool run " + std::to_string(number) + " ----\n";
  text += "command: " + record.command + "\n";
  if (!record.home.empty()) text += "home: " + record.home + "\n";
  if (record.exit_code == -1) {
    text += "exit code: none, the tool did not exit normally\n";
  } else {
    text += "exit code: " + std::to_string(record.exit_code) + "\n";
  }
  if (!record.ended.empty()) text += "ended: " + record.ended + "\n";
  append_stream(text, "stdout", record.out);
  append_stream(text, "stderr", record.err);
}

std::string tool_runs_text(std::string_view case_name, std::span<const ToolRunRecord> records) {
  std::string text;
  for (std::size_t i = 0; i < records.size(); ++i) {
    text += '\n';
    append_tool_run_text(text, case_name, i + 1, records[i]);
  }
  return text;
}

}  // namespace harness
