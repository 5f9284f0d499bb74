// Read-only access to the suite's own environment, and the environment a
// child gets. The suite never changes its environment, so these reads are
// safe from any thread.
//
// Names and values are UTF-8 text as far as they are valid Unicode. Where the
// platform's own form is not (arbitrary bytes on POSIX, UTF-16 with unpaired
// surrogates on Windows, carried as WTF-8), utf8::is_valid says so.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using EnvOverrides = std::vector<std::pair<std::string, std::string>>;

std::optional<std::string> get_env(const char* name);

// Every NAME=VALUE entry of the environment, as it is now.
std::vector<std::string> environment_entries();

// Whether two variable names denote the same variable on this platform.
bool same_env_name(std::string_view a, std::string_view b);

// The name of a NAME=VALUE entry: everything before the first "=" that is not
// its first character, since Windows keeps per-drive entries such as
// "=C:=C:\dir" whose names begin with "=". The same rule for UTF-8 entries and
// for the wide ones of a Win32 environment block.
template <typename Char>
std::basic_string_view<Char> env_entry_name_of(std::basic_string_view<Char> entry) {
  return entry.substr(0, entry.find(Char{'='}, 1));
}
inline std::string_view env_entry_name(std::string_view entry) {
  return env_entry_name_of(entry);
}
inline std::wstring_view env_entry_name(std::wstring_view entry) {
  return env_entry_name_of(entry);
}

// The inherited entries with each override replacing every variable of the
// same name; the overrides follow the remaining entries, in their order.
std::vector<std::string> merge_environment(std::vector<std::string> inherited,
                                           const EnvOverrides& overrides,
                                           bool (*same_name)(std::string_view,
                                                             std::string_view) = same_env_name);

// The value of the first entry named `name`, if any.
std::optional<std::string_view> find_env_entry(const std::vector<std::string>& entries,
                                               std::string_view name,
                                               bool (*same_name)(std::string_view,
                                                                 std::string_view) = same_env_name);

}  // namespace platform
