#include "harness/escape.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace harness {

namespace {

// The code point of a well-formed sequence of the given length.
char32_t code_point_at(std::string_view bytes, std::size_t at, std::size_t length) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (length == 1) return lead;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    value = (value << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
  }
  return value;
}

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void append_hex(std::string& text, const char* format, unsigned value) {
  char escape[16];
  std::snprintf(escape, sizeof escape, format, value);
  text += escape;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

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
    } else if (is_control(c)) {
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
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = platform::utf8::sequence_length(bytes, at);
    if (length == 0) {
      text += kReplacement;
      ++at;
      continue;
    }
    const char32_t c = code_point_at(bytes, at, length);
    switch (c) {
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      case '\t': text += "\\t"; break;
      default:
        if (is_control(c)) {
          append_hex(text, "\\u%04x", static_cast<unsigned>(c));
        } else {
          text.append(bytes, at, length);
        }
    }
    at += length;
  }
  return text + "\"";
}

std::string xml_text(std::string_view bytes, bool attribute) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = platform::utf8::sequence_length(bytes, at);
    const char32_t c = length == 0 ? 0xFFFE : code_point_at(bytes, at, length);
    if (length == 0 || c == 0xFFFE || c == 0xFFFF ||
        (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
      // Not a character of XML 1.0, not even as a reference.
      for (std::size_t i = 0; i < std::max<std::size_t>(length, 1); ++i) {
        append_hex(text, "\\x%02x", static_cast<unsigned char>(bytes[at + i]));
      }
      at += std::max<std::size_t>(length, 1);
      continue;
    }
    switch (c) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      case '\'': text += "&apos;"; break;
      default:
        if (c == '\r' || (is_control(c) && c >= 0x7F) || (attribute && (c == '\t' || c == '\n'))) {
          append_hex(text, "&#x%X;", static_cast<unsigned>(c));
        } else {
          text.append(bytes, at, length);
        }
    }
    at += length;
  }
  return text;
}

namespace {

// How much of `bytes` ends in whole sequences: a sequence that its lead byte
// says goes on past the end is left for the next block, so that a block
// boundary never turns a well-formed sequence into ill-formed bytes. The
// escapes above treat each position alone, a whole sequence or one byte, so
// escaping block by block gives what escaping the whole would.
std::size_t whole_sequences(std::string_view bytes) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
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
    const std::size_t whole = ended ? held.size() : whole_sequences(held);
    out << escape(std::string_view(held).substr(0, whole));
    held.erase(0, whole);
    return !ended && static_cast<bool>(out);
  });
  if (!held.empty()) out << escape(held);
}

}  // namespace

void write_json_string(std::ostream& out, const Message& message) {
  out << '"';
  write_escaped(
      out, message,
      [](std::string_view bytes) {
        std::string quoted = json_string(bytes);
        return quoted.substr(1, quoted.size() - 2);
      },
      false);
  out << '"';
}

void write_xml_text(std::ostream& out, const Message& message, bool attribute,
                    bool first_line_only) {
  write_escaped(
      out, message, [attribute](std::string_view bytes) { return xml_text(bytes, attribute); },
      first_line_only);
}

}  // namespace harness
