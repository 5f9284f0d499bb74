/*
 * Checks listener ids against a fixed character set and length, and quotes arbitrary text for
 * error messages.
 */
#include "kiv/id.h"
#include <string_view>

#include "kiv/errors.h"

namespace kiv {
namespace {

// Spelled out rather than std::isalnum so the locale cannot widen the set.
bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

bool is_valid_id(std::string_view text) {
  // Length is checked before any character is, so a 65-byte id is refused here.
  if (text.empty() || text.size() > kMaxIdLength) return false;
  for (char c : text) {
    if (!is_id_char(c)) return false;
  }
  return true;
}

std::string checked_id(std::string_view text, std::string_view role) {
  if (!is_valid_id(text)) {
    throw InvalidInput("invalid " + std::string(role) + " id " + in_quotes(text) +
                       ": an id is 1 to 64 letters, digits, '_' or '-'");
  }
  return std::string(text);
}

std::string in_quotes(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes below 0x20 and from 0x7f up become '?', so 'a\tb' yields 'a?b' and each UTF-8 byte is
    // masked.
    out += (byte < 0x20 || byte >= 0x7f) ? '?' : c;
  }
  out += '\'';
  return out;
}

}  // namespace kiv
