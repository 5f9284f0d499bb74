// Conversions between Windows' UTF-16 and the suite's UTF-8. Windows names and
// values may hold unpaired surrogates, which no UTF-8 text can carry; WTF-8
// writes each one as the three bytes its code point would take, so that every
// wide string converts to text and back unchanged, and utf8::is_valid still
// tells valid Unicode from the rest.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// WTF-8 of the UTF-16 units: pairs as one four-byte sequence, lone
// surrogates as three bytes each.
std::string wide_to_wtf8(std::wstring_view wide);

// The inverse of wide_to_wtf8. Bytes that are not WTF-8 become U+FFFD.
std::wstring wtf8_to_wide(std::string_view text);

// Valid UTF-8 of the UTF-16 units, with one U+FFFD for each unpaired
// surrogate.
std::string wide_to_utf8_lossy(std::wstring_view wide);

}  // namespace platform
