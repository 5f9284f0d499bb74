/*
 * Splits a PATH-style list on a given separator, dropping empty entries.
 */
#include "platform/program_lookup.h"
#include <string_view>

namespace platform {

std::vector<std::string> split_path_list(std::string_view list, char separator) {
  std::vector<std::string> entries;
  while (true) {
    const auto at = list.find(separator);
    const auto entry = list.substr(0, at);
    // ":a::b:" gives "a" and "b"; the empty pieces from each ':' are skipped.
    if (!entry.empty()) entries.emplace_back(entry);
    if (at == std::string_view::npos) return entries;
    list.remove_prefix(at + 1);
  }
}

}  // namespace platform
