#include "harness/escape.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace harness {

namespace {

using platform::utf8::code_point_at;

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Characters that change the order or the lines in which a terminal or a
// browser shows the text around them.
bool is_layout_control(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

void append_hex(std::string& text, const char* format, unsigned value) {
  char escape[16];
  std::snprintf(escape, sizeof escape, format, value);
  text += escape;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The *Line forms are for a name within a line, which a line break in it
// must not split: line feed and CR are escapes too.
enum class Form { kText, kTextLine, kXmlText, kXmlLine, kXmlAttribute };

// What one input unit, a well-formed UTF-8 sequence or a stray byte, becomes
// in a free-text form: itself, or a replacement.
struct Unit {
  std::size_t length = 1;
  bool literal = true;
  // Whether the replacement is a visible escape, which starts with a
  // backslash.
  bool escape = false;
  char text[16] = {};
  std::size_t size = 0;

  std::string_view replacement() const { return {text, size}; }
  void set(const char* format, unsigned value) {
    literal = false;
    size += static_cast<std::size_t>(std::snprintf(text + size, sizeof text - size, format, value));
  }
  void set_text(std::string_view replacement) {
    literal = false;
    size = replacement.copy(text, sizeof text);
  }
  void set_escape(const char* format, unsigned value) {
    set(format, value);
    escape = true;
  }
};

Unit unit_at(std::string_view bytes, std::size_t at, Form form) {
  Unit unit;
  const std::size_t length = platform::utf8::sequence_length(bytes, at);
  if (length == 0) {
    unit.set_escape("\\x%02x", static_cast<unsigned char>(bytes[at]));
    return unit;
  }
  unit.length = length;
  const char32_t c = code_point_at(bytes, at, length);
  if (is_layout_control(c)) {
    unit.set_escape("\\u{%02x}", static_cast<unsigned>(c));
    return unit;
  }
  if (form == Form::kText || form == Form::kTextLine) {
    if (c == '\t' || (c == '\n' && form == Form::kText)) return unit;
    if (c < 0x20 || c == 0x7F) {
      unit.set_escape("\\x%02x", static_cast<unsigned>(c));
    } else if (is_control(c)) {
      unit.set_escape("\\u{%02x}", static_cast<unsigned>(c));
    }
    return unit;
  }
  const bool line_break = c == '\n' || c == '\r';
  if (c == 0xFFFE || c == 0xFFFF || (c < 0x20 && c != '\t' && !line_break) ||
      (form == Form::kXmlLine && line_break)) {
    // Not a character of XML 1.0, not even as a reference; or a line break
    // that must not read as one.
    for (std::size_t i = 0; i < length; ++i) {
      unit.set_escape("\\x%02x", static_cast<unsigned char>(bytes[at + i]));
    }
    return unit;
  }
  const bool attribute = form == Form::kXmlAttribute;
  switch (c) {
    case '&': unit.set_text("&amp;"); break;
    case '<': unit.set_text("&lt;"); break;
    case '>': unit.set_text("&gt;"); break;
    case '"': unit.set_text("&quot;"); break;
    case '\'': unit.set_text("&apos;"); break;
    default:
      // Everything outside ASCII is a reference too, so that the file reads
      // the same whatever encoding a reader guesses for it.
      if (c == '\r' || c >= 0x7F || (attribute && (c == '\t' || c == '\n'))) {
        unit.set("&#x%X;", static_cast<unsigned>(c));
      }
  }
  return unit;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// How many bytes after a backslash decide whether it is doubled: "x" and
// two hex digits, "u{", or one sequence of up to four bytes. Text escaped
// block by block holds back a backslash this close to a block's end.
constexpr std::size_t kBackslashLookAhead = 4;

// Whether a backslash the input holds just before `after` must be doubled,
// because what follows would read as an escape.
bool backslash_doubled(std::string_view bytes, std::size_t after, Form form) {
  if (after >= bytes.size()) return false;
  bytes = bytes.substr(0, after + kBackslashLookAhead);
  const char next = bytes[after];
  if (next == '\\') return true;
  if (next == 'x') {
    return after + 2 < bytes.size() && is_hex_digit(bytes[after + 1]) &&
           is_hex_digit(bytes[after + 2]);
  }
  if (next == 'u') return after + 1 < bytes.size() && bytes[after + 1] == '{';
  return unit_at(bytes, after, form).escape;
}

// A printable ASCII character that no free-text form escapes, and that is
// not a backslash, whose doubling depends on what follows it.
bool plain_in_every_form(char c) {
  return c >= 0x20 && c < 0x7F && c != '\\' && c != '&' && c != '<' && c != '>' && c != '"' &&
         c != '\'';
}

// Writes runs of text that need nothing in one piece.
template <class Put>
void write_free_text(Put&& put, std::string_view bytes, Form form) {
  std::size_t literal_start = 0;
  auto flush = [&](std::size_t end) {
    if (end > literal_start) put(bytes.substr(literal_start, end - literal_start));
  };
  for (std::size_t at = 0; at < bytes.size();) {
    // Most text is printable ASCII that every form keeps as it is; it skips
    // the work of a unit, which a message of many MiB would feel.
    if (plain_in_every_form(bytes[at])) {
      ++at;
      continue;
    }
    const Unit unit = unit_at(bytes, at, form);
    if (unit.literal) {
      if (bytes[at] == '\\' && backslash_doubled(bytes, at + 1, form)) {
        flush(at + 1);
        put("\\");
        literal_start = at + 1;
      }
      at += unit.length;
      continue;
    }
    flush(at);
    put(unit.replacement());
    at += unit.length;
    literal_start = at;
  }
  flush(bytes.size());
}

template <class Put>
void write_json(Put&& put, std::string_view bytes) {
  std::size_t literal_start = 0;
  auto replace = [&](std::size_t at, std::size_t length, std::string_view with) {
    if (at > literal_start) put(bytes.substr(literal_start, at - literal_start));
    put(with);
    literal_start = at + length;
  };
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = platform::utf8::sequence_length(bytes, at);
    if (length == 0) {
      replace(at, 1, kReplacement);
      ++at;
      continue;
    }
    const char32_t c = code_point_at(bytes, at, length);
    switch (c) {
      case '"': replace(at, length, "\\\""); break;
      case '\\': replace(at, length, "\\\\"); break;
      case '\n': replace(at, length, "\\n"); break;
      case '\r': replace(at, length, "\\r"); break;
      case '\t': replace(at, length, "\\t"); break;
      default:
        if (is_control(c) || is_layout_control(c)) {
          std::string escape;
          append_hex(escape, "\\u%04x", static_cast<unsigned>(c));
          replace(at, length, escape);
        }
    }
    at += length;
  }
  if (bytes.size() > literal_start) put(bytes.substr(literal_start));
}

}  // namespace

std::string quoted_for_display(std::string_view bytes) {
  std::string text = "'";
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = platform::utf8::sequence_length(bytes, at);
    if (length == 0) {
      append_hex(text, "\\x%02x", static_cast<unsigned char>(bytes[at]));
      ++at;
      continue;
    }
    const char32_t c = code_point_at(bytes, at, length);
    if (c == '\'' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      append_hex(text, "\\x%02x", static_cast<unsigned>(c));
    } else if (is_control(c) || is_layout_control(c)) {
      append_hex(text, "\\u{%02x}", static_cast<unsigned>(c));
    } else {
      text.append(bytes, at, length);
    }
    at += length;
  }
  return text + "'";
}

std::string json_string(std::string_view bytes) {
  std::string text = "\"";
  text.reserve(bytes.size() + 2);
  write_json([&](std::string_view piece) { text += piece; }, bytes);
  return text + "\"";
}

void write_json_chars(std::ostream& out, std::string_view bytes) {
  write_json([&](std::string_view piece) { out << piece; }, bytes);
}

void write_report_text(std::ostream& out, std::string_view bytes) {
  write_free_text([&](std::string_view piece) { out << piece; }, bytes, Form::kText);
}

std::string report_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  write_free_text([&](std::string_view piece) { text += piece; }, bytes, Form::kText);
  return text;
}

void write_report_line_text(std::ostream& out, std::string_view bytes) {
  write_free_text([&](std::string_view piece) { out << piece; }, bytes, Form::kTextLine);
}

std::string xml_line_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  write_free_text([&](std::string_view piece) { text += piece; }, bytes, Form::kXmlLine);
  return text;
}

void append_xml_text(std::string& out, std::string_view bytes, bool attribute) {
  write_free_text([&](std::string_view piece) { out += piece; }, bytes,
                  attribute ? Form::kXmlAttribute : Form::kXmlText);
}

std::string xml_text(std::string_view bytes, bool attribute) {
  std::string text;
  text.reserve(bytes.size());
  append_xml_text(text, bytes, attribute);
  return text;
}

namespace {

// How much of `bytes` escapes alike on its own and as the start of a longer
// text: whole sequences, and no backslash whose doubling depends on what
// comes after the end. The escapes treat each position alone, a whole
// sequence or one byte, so escaping block by block gives what escaping the
// whole would.
//
// Cutting before a backslash may leave another one within the look-ahead of
// the new end, so the cut moves back until none is; a run of backslashes is
// held back whole.
std::size_t escapable_prefix(std::string_view bytes) {
  std::size_t whole = platform::utf8::whole_sequences(bytes);
  for (;;) {
    const std::size_t window = std::min(whole, kBackslashLookAhead);
    const std::size_t backslash = bytes.substr(0, whole).find('\\', whole - window);
    if (backslash == std::string_view::npos) return whole;
    whole = backslash;
  }
}

// Renders the message through `escape`, one block at a time, holding back
// the unfinished sequence at a block's end for the next one.
void write_escaped(std::ostream& out, const Message& message,
                   const std::function<std::string(std::string_view)>& escape,
                   bool first_line_only) {
  std::string held;
  bool ended = false;
  message.render([&](std::string_view block) {
    if (first_line_only) {
      if (const auto line_end = block.find('\n'); line_end != std::string_view::npos) {
        block = block.substr(0, line_end);
        ended = true;
      }
    }
    held.append(block);
    const std::size_t whole = ended ? held.size() : escapable_prefix(held);
    out << escape(std::string_view(held).substr(0, whole));
    held.erase(0, whole);
    return !ended && static_cast<bool>(out);
  });
  if (!held.empty()) out << escape(held);
}

}  // namespace

void write_json_string(std::ostream& out, const Message& message) {
  out << '"';
  write_json_message_chars(out, message);
  out << '"';
}

void write_xml_text(std::ostream& out, const Message& message, bool attribute,
                    bool first_line_only) {
  write_escaped(
      out, message, [attribute](std::string_view bytes) { return xml_text(bytes, attribute); },
      first_line_only);
}

void write_json_message_chars(std::ostream& out, const Message& message) {
  write_escaped(
      out, message,
      [](std::string_view bytes) {
        std::string text;
        text.reserve(bytes.size());
        write_json([&](std::string_view piece) { text += piece; }, bytes);
        return text;
      },
      false);
}

void write_report_message(std::ostream& out, const Message& message) {
  write_escaped(
      out, message, [](std::string_view bytes) { return report_text(bytes); }, false);
}

}  // namespace harness
