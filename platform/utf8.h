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

// The code point of the well-formed sequence of `length` bytes (as
// sequence_length gives it) that starts at `at`.
char32_t code_point_at(std::string_view bytes, std::size_t at, std::size_t length);

// How much of the bytes ends in whole sequences: a sequence whose lead byte
// (by its form alone, 0xC0 and above) says it goes on past the end is left
// out, so that text cut into blocks there never turns a well-formed sequence
// into ill-formed bytes.
std::size_t whole_sequences(std::string_view bytes);

// The nearest position at or before (or, with `forward`, at or after) `cut`
// that is not inside a sequence, moving over at most the three continuation
// bytes a sequence can have. `cut` must be at most the size.
std::size_t boundary_near(std::string_view bytes, std::size_t cut, bool forward);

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
