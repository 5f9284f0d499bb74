/*
 * Converts between UTF-16 units and UTF-8 or WTF-8 bytes. encode walks the units, joins each
 * high-low surrogate pair into one code point and hands every other surrogate to a callback, which
 * either keeps it or swaps in U+FFFD; append_code_point then writes the bytes. wtf8_to_wide reads
 * sequences back, accepting encoded surrogates, and append_unit splits code points above U+FFFF
 * into pairs again.
 */
#include "platform/wide-windows.h"

#include <cstddef>
#include <string_view>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void append_code_point(std::string& out, char32_t c) {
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

// Encodes the units, passing each unpaired surrogate to `lone`.
template <typename Lone>
std::string encode(std::wstring_view wide, Lone lone) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    // Casting through unsigned short keeps each unit as its 16-bit value whatever the signedness
    // of wchar_t.
    const auto unit = static_cast<char32_t>(static_cast<unsigned short>(wide[i]));
    if (is_high_surrogate(unit) && i + 1 < wide.size()) {
      const auto next = static_cast<char32_t>(static_cast<unsigned short>(wide[i + 1]));
      if (is_low_surrogate(next)) {
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as
        // four bytes.
        append_code_point(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    // A high surrogate not followed by a low one, or a low surrogate on its own, gets here; when
    // the callback keeps it, it becomes three bytes starting with 0xED.
    append_code_point(out, is_high_surrogate(unit) || is_low_surrogate(unit) ? lone(unit) : unit);
  }
  return out;
}

void append_unit(std::wstring& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<wchar_t>(c);
  } else {
    // Example: 0x1F600 - 0x10000 = 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
    // 0xDE00.
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (c >> 10));
    out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

std::string wide_to_wtf8(std::wstring_view wide) {
  return encode(wide, [](char32_t unit) { return unit; });
}

std::string wide_to_utf8_lossy(std::wstring_view wide) {
  return encode(wide, [](char32_t) { return kReplacement; });
}

std::wstring wtf8_to_wide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t c = 0;
    // minimum is the smallest code point that each length may carry; a smaller decoded value was
    // overlong.
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      minimum = 0x10000;
    }
    // A lead byte outside all the ranges leaves length at 0, so no continuation bytes are read and
    // the byte becomes one replacement.
    std::size_t taken = length == 0 ? 0 : 1;
    while (taken < length && at + taken < text.size() &&
           (static_cast<unsigned char>(text[at + taken]) & 0xC0) == 0x80) {
      c = (c << 6) | (static_cast<unsigned char>(text[at + taken]) & 0x3F);
      ++taken;
    }
    // The second byte is not narrowed here, so surrogates encoded as ED A0 to ED BF pass; overlong
    // and out-of-range forms are caught by their decoded value instead. Example: F4 90 80 80
    // decodes to 0x110000 and gives one replacement.
    if (length == 0 || taken < length || c < minimum || c > 0x10FFFF) {
      // One replacement for the lead byte and whatever continuation bytes
      // followed it.
      out += static_cast<wchar_t>(kReplacement);
      // Skipping every byte taken makes C0 AF two replacements, because C0 has length 0 and so
      // does AF, while E2 82 at the end becomes one.
      at += taken == 0 ? 1 : taken;
      continue;
    }
    append_unit(out, c);
    at += length;
  }
  return out;
}

}  // namespace platform
