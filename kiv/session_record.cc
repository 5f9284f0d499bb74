/*
 * Stores the stopped-session ids one per line in a file written atomically, parses them back
 * skipping empty lines, and removes the file on discard.
 */
#include "kiv/session_record.h"
#include <optional>

#include "kiv/file_ops.h"
#include "kiv/pending_file.h"

namespace kiv {

void save_stopped_session(const Home& home, const std::vector<std::string>& ids) {
  std::string content;
  for (const auto& id : ids) {
    content += id;
    content += '\n';
  }
  write_file_atomically(home.stopped_session(), content);
}

std::optional<std::vector<std::string>> load_stopped_session(const Home& home) {
  const auto read = read_file_if_present(home.stopped_session());
  if (!read) return std::nullopt;
  const std::string& content = *read;

  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    // Empty lines are dropped and a last line without a line feed still counts; e.g. "a\n\nb"
    // gives "a" and "b".
    if (end > start) ids.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  return ids;
}

void discard_stopped_session(const Home& home) {
  remove_file_if_present(home.stopped_session());
}

}  // namespace kiv
