/*
 * Reads the behaviour file into ordered rules and answers per-command lookups from them. read
 * splits each line into what, command and value, then checks or converts the value at once: it
 * unescapes texts, turns stderr-repeat into a plain stderr rule, and validates exit codes and
 * signals. The accessors all go through find, which returns the first rule in file order whose
 * what matches and whose command is the given one or "*". Because read has already parsed every
 * exit and signal value, exit_code and signal reparse them without throwing. escape is the logging
 * counterpart of unescape.
 */
#include "tests/fixture_kiv/behaviour.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace fixture_kiv {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes an optional '-', then decimal or 0x/0X hex, and checks the magnitude against 32 bits
// before the sign is applied. from_chars itself accepts no sign, prefix or spaces, so "+1" and "
// 1" throw. Example: "-1" has magnitude 1 and returns 0u - 1 = 4294967295, "0x80000000" gives
// 2147483648, and "4294967296" throws.
std::uint32_t parse_code(const std::string& text) {
  std::string_view digits = text;
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    base = 16;
    digits.remove_prefix(2);
  }
  std::uint64_t value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      value > 0xFFFFFFFFu) {
    throw std::runtime_error("not a 32-bit exit code: " + text);
  }
  // Modular, as the 32-bit status a parent reads back.
  const auto code = static_cast<std::uint32_t>(value);
  return negative ? 0u - code : code;
}

// "<count> <text>": the text, unescaped, written count times.
std::string repeat(const std::string& value) {
  // The count is the decimal digits before the first space, and everything after that space,
  // further spaces included, is the text. Example: "3 ab" gives "ababab", and "0 ab" gives an
  // empty string.
  const auto space = value.find(' ');
  std::size_t count = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + space, count);
  if (space == std::string::npos || space == 0 || error != std::errc() ||
      end != value.data() + space) {
    throw std::runtime_error("not a count and a text: " + value);
  }
  // The text is unescaped once, before repeating, so a count of 2 with the text \n gives two line
  // feeds.
  const std::string text = unescape(std::string_view(value).substr(space + 1));
  std::string out;
  out.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i)
    out += text;
  return out;
}

int parse_signal(const std::string& text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < 1) {
    throw std::runtime_error("bad signal number: " + text);
  }
  return number;
}

bool is_ready_form(const std::string& value) {
  return value == "none" || value == "dir" || value == "symlink" || value == "dangling" ||
         value == "misplaced";
}

}  // namespace

Behaviour Behaviour::read(const std::filesystem::path& file) {
  Behaviour behaviour;
  std::ifstream in(file, std::ios::binary);
  // With no readable file there are no rules, so every lookup falls back to the contract.
  if (!in) return behaviour;
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();
    if (line.empty()) continue;
    const auto first = line.find(' ');
    // The value is everything after the second space and may hold spaces or be empty: "stderr * "
    // gives an empty text, while "stderr *" has no second space and throws.
    const auto second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos) throw std::runtime_error("bad behaviour line: " + line);
    Rule rule{line.substr(0, first), line.substr(first + 1, second - first - 1),
              line.substr(second + 1)};
    if (rule.what == "exit") {
      // This parse only rejects a bad code now; the raw text is kept, and exit_code parses it
      // again.
      parse_code(rule.value);
    } else if (rule.what == "stderr" || rule.what == "stdout") {
      rule.value = unescape(rule.value);
    } else if (rule.what == "stderr-repeat") {
      // Stored as an ordinary stderr rule, so stderr_text finds it, and it competes with stderr
      // lines in file order.
      rule.what = "stderr";
      rule.value = repeat(rule.value);
    } else if (rule.what == "signal") {
      parse_signal(rule.value);
    } else if (!(rule.what == "ready" && is_ready_form(rule.value)) &&
               !(rule.what == "remove" && rule.value == "self")) {
      throw std::runtime_error("bad behaviour line: " + line);
    }
    behaviour.rules_.push_back(std::move(rule));
  }
  // getline stopping at end of file sets only failbit, so badbit signals a real read error.
  if (in.bad()) throw std::runtime_error("cannot read the behaviour file");
  return behaviour;
}

std::optional<std::string> Behaviour::find(std::string_view what, std::string_view command) const {
  for (const auto& rule : rules_) {
    if (rule.what == what && (rule.command == "*" || rule.command == command)) return rule.value;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> Behaviour::exit_code(std::string_view command) const {
  const auto value = find("exit", command);
  if (!value) return std::nullopt;
  return parse_code(*value);
}

std::optional<std::string> Behaviour::stderr_text(std::string_view command) const {
  return find("stderr", command);
}

std::optional<std::string> Behaviour::stdout_text(std::string_view command) const {
  return find("stdout", command);
}

std::optional<std::string> Behaviour::ready(std::string_view command) const {
  return find("ready", command);
}

bool Behaviour::removes_itself(std::string_view command) const {
  return find("remove", command).has_value();
}

std::optional<int> Behaviour::signal(std::string_view command) const {
  const auto value = find("signal", command);
  if (!value) return std::nullopt;
  return parse_signal(*value);
}

// A backslash must be followed by n, r, t, another backslash, or x with exactly two hex digits of
// either case. Anything else throws, including a backslash at the end. Example: \x1f gives 1*16 +
// 15 = 31.
std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) throw std::runtime_error("escape at the end of a text");
    switch (text[i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        const int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
        if (high < 0 || low < 0) throw std::runtime_error("\\x needs two hex digits");
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: throw std::runtime_error(std::string("unknown escape \\") + text[i]);
    }
  }
  return out;
}

// Each escape this writes is one that unescape reads, so unescape(escape(t)) gives back t. Bytes
// from 0x80 up are copied unchanged, and other control bytes use uppercase hex, so byte 1 becomes
// \x01.
std::string escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace fixture_kiv
