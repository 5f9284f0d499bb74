// Escaping of arbitrary bytes for the places the harness writes them: a
// one-line message on a terminal, a JSON string and XML text. Each form keeps
// valid UTF-8 text readable and never lets through a byte the reader would
// take as a control or cannot hold.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "harness/message.h"

namespace harness {

// The bytes as a single-quoted one-line text for an error message: quotes
// and backslashes escaped with a backslash, line feed and tab as \n and \t,
// other C0 controls, DEL and each byte that is not valid UTF-8 as \xNN, C1
// controls (U+0080 to U+009F) as \u{NN}; other text, non-ASCII included, as
// it is.
std::string quoted_for_display(std::string_view bytes);

// A JSON string literal, quotes included. Controls (C0, DEL and C1) are
// \u escapes; each byte that is not valid UTF-8 becomes U+FFFD, since a JSON
// text must be Unicode.
std::string json_string(std::string_view bytes);

// XML 1.0 character data, fit for element text and for attribute values in
// double quotes. &, <, >, " and ' are entities; CR, DEL and C1 controls are
// character references (a parser would turn a raw CR into a line feed). Tab
// and line feed in element text stay as they are; in an attribute they are
// references too, as a parser would turn them into spaces. The C0 controls
// XML cannot hold at all, U+FFFE, U+FFFF and bytes that are not valid UTF-8
// are written as the visible text \xNN, one per byte.
std::string xml_text(std::string_view bytes, bool attribute = false);

// The same forms of a message, written to `out` block by block as the
// message renders, so that no form of the whole message is ever built. The
// bytes written are those the functions above give for message.str().
void write_json_string(std::ostream& out, const Message& message);
// With first_line_only, the text up to its first line feed.
void write_xml_text(std::ostream& out, const Message& message, bool attribute = false,
                    bool first_line_only = false);

}  // namespace harness
