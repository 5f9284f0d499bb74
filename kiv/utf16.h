// Conversion between UTF-8 and the UTF-16 of Windows' wide strings, done
// here rather than through the C++ library, whose narrow path conversions
// on Windows use the ANSI code page or take each byte as a character.
// Each wchar_t holds one UTF-16 code unit.
#pragma once

#include <string>
#include <string_view>

namespace kiv {

// Each unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::wstring_view text);

// Each ill-formed sequence (by maximal subparts) becomes U+FFFD.
std::wstring utf8_to_utf16(std::string_view text);

}  // namespace kiv
