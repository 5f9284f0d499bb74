// Listener ids. An id becomes a directory name, so only a small, safe set of
// characters is allowed: no separators, no dots, nothing to escape.
#pragma once

#include <string>
#include <string_view>

namespace kiv {

inline constexpr std::size_t kMaxIdLength = 64;

// Whether `text` is 1 to 64 letters, digits, '_' or '-'.
bool is_valid_id(std::string_view text);

// Returns `text` as an id, or throws InvalidInput naming `role` ("listener",
// "sender") when it is not one.
std::string checked_id(std::string_view text, std::string_view role);

// `text` between single quotes with control and non-ASCII bytes shown as
// '?', so that a message quoting user input stays on one readable line.
std::string in_quotes(std::string_view text);

}  // namespace kiv
