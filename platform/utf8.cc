/*
 * Checks, repairs and measures UTF-8 bytes. sequence_at is the one judge of a well-formed
 * sequence: is_valid, decode_lossy, sequence_length, trim_white_space and escape_for_display all
 * step through bytes by its verdict, and is_valid and decode_lossy skip ASCII runs with
 * ascii_run_end before asking it. code_point_at decodes only lengths that sequence_at accepted.
 * whole_sequences and boundary_near work from the form of single bytes alone, without validating
 * anything.
 */
#include "platform/utf8.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace platform::utf8 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `at`, or, for an ill-formed one,
// nullopt with `subpart` set to the length of its maximal subpart (at least
// one byte). The bounds on the second byte are those of the Unicode
// Standard's table of well-formed byte sequences.
std::optional<std::size_t> sequence_at(std::string_view bytes, std::size_t at,
                                       std::size_t& subpart) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return 1;
  std::size_t trailing = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 fall to the last branch because they could only start overlong two-byte forms;
  // 0xF5 and above would exceed U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    // After 0xE0 the second byte must be at least 0xA0, since anything lower is overlong; after
    // 0xED it must be at most 0x9F, since anything higher encodes a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    // After 0xF0 the second byte must be at least 0x90, since anything lower is overlong; after
    // 0xF4 it must be at most 0x8F, since anything higher is above U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    subpart = 1;
    return std::nullopt;
  }
  std::size_t next = at + 1;
  for (std::size_t i = 0; i < trailing; ++i, ++next) {
    if (next >= bytes.size()) break;
    const auto byte = static_cast<unsigned char>(bytes[next]);
    if (byte < low || byte > high) break;
    // Only the second byte has narrowed bounds; every later byte may be any continuation byte.
    low = 0x80;
    high = 0xBF;
    if (i + 1 == trailing) return trailing + 1;
  }
  // Example: E1 80 41 stops at the 41, so next - at is 2 and E1 80 becomes one replacement, while
  // the 41 is judged afresh.
  subpart = next - at;
  return std::nullopt;
}

// The end of the run of ASCII bytes that starts at `at`: most of what a tool
// writes, and cheap to take whole.
std::size_t ascii_run_end(std::string_view bytes, std::size_t at) {
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80)
    ++at;
  return at;
}

bool is_continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

char32_t code_point_at(std::string_view bytes, std::size_t at, std::size_t length) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (length == 1) return lead;
  // 0x7F >> length keeps the lead byte's payload bits: the mask is 0x1F for two bytes, 0x0F for
  // three and 0x07 for four.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    value = (value << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
  }
  return value;
}

std::size_t whole_sequences(std::string_view bytes) {
  // At most the last three bytes are read, the most that a cut-short four-byte sequence can leave.
  // Example: a F0 9F 98 skips two continuation bytes and finds F0 at back 3; its length 4 is more
  // than 3, so 1 is returned.
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (is_continuation(static_cast<char>(byte))) continue;
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // A lead whose length fits in the bytes from it to the end, such as C3 A9 at the end, ends a
    // whole sequence, and so does an ASCII byte.
    return length > back ? bytes.size() - back : bytes.size();
  }
  // Reached only when the last three bytes are all continuation bytes; no lead among them claims
  // more, so everything is kept.
  return bytes.size();
}

std::size_t boundary_near(std::string_view bytes, std::size_t cut, bool forward) {
  // The loop stops at zero, at the size, at a byte that is not a continuation or after three
  // steps, so a run of stray continuation bytes moves the cut by three at most.
  for (int step = 0; step < 3 && cut > 0 && cut < bytes.size() && is_continuation(bytes[cut]);
       ++step) {
    cut = forward ? cut + 1 : cut - 1;
  }
  return cut;
}

std::size_t sequence_length(std::string_view bytes, std::size_t at) {
  std::size_t subpart = 0;
  // An ill-formed sequence gives 0; its subpart length is not needed here.
  return sequence_at(bytes, at, subpart).value_or(0);
}

bool is_valid(std::string_view bytes) {
  std::size_t at = 0;
  std::size_t subpart = 0;
  // Each pass jumps over an ASCII run and then judges one sequence; the first ill-formed sequence
  // ends the check.
  while ((at = ascii_run_end(bytes, at)) < bytes.size()) {
    const auto length = sequence_at(bytes, at, subpart);
    if (!length) return false;
    at += *length;
  }
  return true;
}

std::string decode_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  std::size_t subpart = 0;
  while (at < bytes.size()) {
    const std::size_t ascii_end = ascii_run_end(bytes, at);
    out.append(bytes.substr(at, ascii_end - at));
    // Leaving once the ASCII run reaches the end keeps sequence_at from reading past the bytes.
    if ((at = ascii_end) == bytes.size()) break;
    if (const auto length = sequence_at(bytes, at, subpart)) {
      out.append(bytes.substr(at, *length));
      at += *length;
    } else {
      out.append(kReplacement);
      // subpart is at least one, so the loop always advances. Example: C0 AF gives two
      // replacements, because C0 and AF are each a one-byte subpart.
      at += subpart;
    }
  }
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t subpart = 0;
  while (!text.empty()) {
    const auto length = sequence_at(text, 0, subpart);
    // An ill-formed sequence also stops the trim, so the front is never cut inside bytes that do
    // not decode.
    if (!length || !is_white_space(code_point_at(text, 0, *length))) break;
    text.remove_prefix(*length);
  }
  while (!text.empty()) {
    // Step back to the lead byte of the last character.
    std::size_t start = text.size() - 1;
    while (start > 0 && is_continuation(text[start]))
      --start;
    const auto length = sequence_at(text, start, subpart);
    // Walking back may land on a lead whose sequence does not end exactly at the end of the text;
    // that case, like an ill-formed one, stops the trim.
    if (!length || start + *length != text.size() ||
        !is_white_space(code_point_at(text, start, *length))) {
      break;
    }
    text.remove_suffix(*length);
  }
  return text;
}

std::string escape_for_display(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  std::size_t at = 0;
  std::size_t subpart = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const auto length = sequence_at(bytes, at, subpart);
    // Only well-formed multi-byte sequences pass through whole. A one-byte result is ASCII and
    // goes through the switch; an ill-formed sequence has only its first byte escaped, and the
    // next pass starts on the byte after it.
    if (length && *length > 1) {
      out.append(bytes.substr(at, *length));
      at += *length;
      continue;
    }
    switch (byte) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default:
        // Printable ASCII runs from 0x20 to 0x7E. Any other byte, DEL and bytes of ill-formed
        // sequences included, is written as two lower-case hex digits, so 0xFF becomes \xff.
        if (byte >= 0x20 && byte < 0x7F) {
          out += static_cast<char>(byte);
        } else {
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        }
    }
    ++at;
  }
  return out;
}

}  // namespace platform::utf8
