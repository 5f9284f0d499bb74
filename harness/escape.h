// Which escaper serves what, across the layers:
// - platform::utf8::escape_for_display (platform/utf8.h): a text inside a
//   failure message the tool's own conventions shape, in double quotes: the
//   Debug form of an error's message, the excerpts of a byte difference.
// - quoted_for_display (here): a value the harness itself complains of, in
//   single quotes on one line: a bad option's value, a home left behind.
// - json_string, write_json_chars and write_json_* (here): the JSON event
//   stream, whose strings must be Unicode.
// - report_text and write_report_* (here): the text report's free text;
//   write_report_line_text for a name within one of its lines.
// - xml_text, append_xml_text and write_xml_* (here): the JUnit report;
//   xml_line_text for a name within a line of its text.
// - support's json_string_content (support/isolated_home.cc): the tool path
//   inside the settings file of an isolated home, which the tool reads back
//   as JSON and which must hold it exactly, invalid UTF-8 included; it
//   escapes only what JSON requires.
//
// Escaping of arbitrary bytes for the places the harness writes them: a
// one-line message on a terminal, free text in the text report, a JSON
// string and XML text. Each form keeps valid UTF-8 text readable and never
// lets through a byte the reader would take as a control or cannot hold,
// nor a character that reorders or splits what a terminal or a viewer shows
// (the bidirectional controls U+202A to U+202E and U+2066 to U+2069, and
// U+2028 and U+2029).
//
// The free-text forms (report_text, xml_text) write what they cannot show as
// the visible escapes \xNN (one byte) and \u{N} (one character). So that a
// reader can always tell such an escape from the same characters written by
// the tool, a backslash is doubled exactly when what follows it would
// otherwise read as an escape: another backslash, "x" and two hex digits,
// "u{", or an escape. Any other backslash is itself, so that a Windows path
// stays as it is. Reading back: \\ is a backslash, \xNN a byte, \u{N} a
// character, any other backslash itself.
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
// controls (U+0080 to U+009F) and the bidirectional and line-separator
// controls as \u{N}; other text, non-ASCII included, as it is.
std::string quoted_for_display(std::string_view bytes);

// A JSON string literal, quotes included. Controls (C0, DEL and C1) and the
// bidirectional and line-separator controls are \u escapes; each byte that
// is not valid UTF-8 becomes U+FFFD, since a JSON text must be Unicode.
std::string json_string(std::string_view bytes);
// The same without the quotes, written to `out` piece by piece, for a string
// made of several texts.
void write_json_chars(std::ostream& out, std::string_view bytes);

// Lines of text for a terminal or a log: line feed and tab as they are;
// other C0 controls, DEL and bytes that are not valid UTF-8 as \xNN; C1,
// bidirectional and line-separator controls as \u{N}; backslashes as the
// rule above says.
void write_report_text(std::ostream& out, std::string_view bytes);
std::string report_text(std::string_view bytes);
// The same for a name that stands within a line (a file a home held): a
// line feed is \x0a too, as CR already is, so that no name splits its line.
void write_report_line_text(std::ostream& out, std::string_view bytes);

// XML 1.0 character data, fit for element text and for attribute values in
// double quotes, in ASCII alone. &, <, >, " and ' are entities; CR, DEL and
// every character outside ASCII are character references (a parser would
// turn a raw CR into a line feed, and a reader that guesses the file's
// encoding wrongly would misread raw UTF-8 or fail on it). Tab
// and line feed in element text stay as they are; in an attribute they are
// references too, as a parser would turn them into spaces. What XML cannot
// hold at all (the other C0 controls, U+FFFE, U+FFFF, bytes that are not
// valid UTF-8) is written as \xNN, one per byte, and the bidirectional and
// line-separator controls as \u{N}, since a parser would hand a reference to
// them back raw; backslashes as the rule above says.
std::string xml_text(std::string_view bytes, bool attribute = false);
void append_xml_text(std::string& out, std::string_view bytes, bool attribute = false);
// Element text for a name that stands within a line: line feed and CR are
// \x0a and \x0d, since a reference to them would read back as a line break.
std::string xml_line_text(std::string_view bytes);

// The same forms of a message, written to `out` block by block as the
// message renders, so that no form of the whole message is ever built. The
// bytes written are those the functions above give for message.str().
void write_json_string(std::ostream& out, const Message& message);
// Without the quotes, for a string made of the message and more.
void write_json_message_chars(std::ostream& out, const Message& message);
void write_report_message(std::ostream& out, const Message& message);
// With first_line_only, the text up to its first line feed.
void write_xml_text(std::ostream& out, const Message& message, bool attribute = false,
                    bool first_line_only = false);

}  // namespace harness
