// Whole numbers as the command line and the environment give them.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace harness {

// Digits only: a sign, blanks or a fraction are rejected rather than guessed
// at, as is a number too large to hold.
template <typename Number>
std::optional<Number> parse_digits(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  Number value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace harness
