/*
 * Builds a child's environment from inherited entries and overrides, and finds a name's value in
 * such a list. Names are compared by a function the caller passes, so the platform's case rule or
 * any other applies.
 */
#include "platform/environment.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace platform {

std::vector<std::string> merge_environment(std::vector<std::string> inherited,
                                           const EnvOverrides& overrides,
                                           bool (*same_name)(std::string_view, std::string_view)) {
  std::vector<std::string> entries;
  entries.reserve(inherited.size() + overrides.size());
  for (auto& entry : inherited) {
    const std::string_view name = env_entry_name(entry);
    // Every inherited entry whose name matches any override is dropped, so one override removes
    // each spelling of its name, not only the first.
    const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                      [&](const auto& o) { return same_name(name, o.first); });
    if (!replaced) entries.push_back(std::move(entry));
  }
  // Two overrides with the same name are both appended, in their order.
  for (const auto& [name, value] : overrides)
    entries.push_back(name + "=" + value);
  return entries;
}

std::optional<std::string_view> find_env_entry(const std::vector<std::string>& entries,
                                               std::string_view name,
                                               bool (*same_name)(std::string_view,
                                                                 std::string_view)) {
  for (const auto& entry : entries) {
    const std::string_view entry_name = env_entry_name(entry);
    // An entry without '=' has a name as long as itself and is skipped, so it never yields a
    // value.
    if (entry_name.size() < entry.size() && same_name(entry_name, name)) {
      // The +1 steps over the '=' that ends the name.
      return std::string_view(entry).substr(entry_name.size() + 1);
    }
  }
  return std::nullopt;
}

}  // namespace platform
