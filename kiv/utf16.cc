/*
 * Converts between UTF-8 and UTF-16 one code point at a time, replacing whatever is ill-formed
 * with U+FFFD. Each direction decodes its input into a char32_t and hands it to the encoder for
 * the other form.
 */
#include "kiv/utf16.h"
#include <string_view>

namespace kiv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The byte count is chosen by range. For example, U+00E9 gives 0xC3 0xA9, that is 0xC0 | (0xE9 >>
// 6) and 0x80 | 0x29. Callers pass only values up to U+10FFFF that are not surrogates.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void append_utf16(std::wstring& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<wchar_t>(c);
  } else {
    // For example, U+1F3E0 minus 0x10000 is 0xF3E0, whose upper ten bits 0x3C and lower ten bits
    // 0x3E0 give the pair D83C DFE0.
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 | (c >> 10));
    out += static_cast<wchar_t>(0xDC00 | (c & 0x3FF));
  }
}

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

std::string utf16_to_utf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The mask keeps 16 bits whatever the width of wchar_t.
    const auto unit = static_cast<char32_t>(text[i]) & 0xFFFF;
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) {
      const auto next = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
      if (next >= 0xDC00 && next < 0xE000) {
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    // A high surrogate without a following low one, or a lone low one, becomes U+FFFD and the next
    // unit is read afresh, so D800 D800 DC00 gives U+FFFD and then U+10000.
    append_utf8(out, (unit >= 0xD800 && unit < 0xE000) ? kReplacement : unit);
  }
  return out;
}

std::wstring utf8_to_utf16(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must lie in,
    // which rules out overlong forms, surrogates and values past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t c = 0;
    // Lead bytes C0, C1 and F5 to FF, and stray continuation bytes, keep length 0 and become one
    // U+FFFD each.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    std::size_t taken = 1;
    bool complete = length > 0;
    // taken rises only when a byte is accepted, so on a break it counts the lead and the good
    // bytes. For example, E1 80 'a' stops with taken at 2, giving one U+FFFD, and reading resumes
    // at 'a'.
    for (; complete && taken < length; ++taken) {
      if (i + taken >= text.size()) {
        complete = false;
        break;
      }
      const auto byte = static_cast<unsigned char>(text[i + taken]);
      const bool in_range = taken == 1 ? (byte >= low && byte <= high) : is_continuation(byte);
      if (!in_range) {
        complete = false;
        break;
      }
      c = (c << 6) | (byte & 0x3F);
    }
    // A broken sequence is replaced as far as it went well (its maximal
    // subpart), and reading resumes at the byte that broke it.
    append_utf16(out, complete ? c : kReplacement);
    i += taken;
  }
  return out;
}

}  // namespace kiv
