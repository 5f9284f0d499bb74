// UTF-8 text: strict validation, lossy decoding and white-space trimming.
#pragma once

#include <string>
#include <string_view>

namespace platform::utf8 {

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence.
bool is_valid(std::string_view bytes);

// Decodes the bytes, replacing each maximal subpart of an ill-formed sequence
// with one U+FFFD, as the WHATWG decoder does. Valid input comes back as is.
std::string decode_lossy(std::string_view bytes);

// The length of the well-formed sequence that starts at `at`, or 0 when the
// bytes there are not one (overlong, surrogate, above U+10FFFF or
// truncated). `at` must be inside the bytes.
std::size_t sequence_length(std::string_view bytes, std::size_t at);

// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// The text without White_Space characters at either end. The text must be
// valid UTF-8.
std::string_view trim_white_space(std::string_view text);

// The bytes as one line a person can read: printable ASCII and valid non-ASCII
// characters as they are; quotes, backslashes, line ends, other control bytes
// and invalid bytes as escapes (\n, \r, \t, \x01, \xff).
std::string escape_for_display(std::string_view bytes);

}  // namespace platform::utf8
