#include "platform/command_line-windows.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/error.h"
#include "platform/wide-windows.h"

namespace platform {
namespace {

bool needs_quotes(std::wstring_view argument) {
  return argument.empty() || argument.find_first_of(L" \t\n\v\"") != std::wstring_view::npos;
}

// Inside quotes, backslashes are literal except in a run that ends at a
// double quote: there each backslash is doubled and the quote escaped. The
// run before the closing quote is doubled too.
void append_quoted(std::wstring& line, std::wstring_view argument) {
  if (!needs_quotes(argument)) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

bool runs_through_cmd(std::wstring_view program) {
  // The system drops trailing dots and spaces from a plain path's last name
  // before it opens the file, so "x.bat. " is x.bat.
  const auto end = program.find_last_not_of(L". ");
  if (end == std::wstring_view::npos || end < 3) return false;
  const std::wstring_view tail = program.substr(end - 3, 4);
  const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c; };
  std::wstring extension;
  for (const wchar_t c : tail)
    extension += static_cast<wchar_t>(lower(c));
  return extension == L".bat" || extension == L".cmd";
}

std::wstring build_command_line(const std::vector<std::string>& argv) {
  std::wstring line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::wstring argument = wtf8_to_wide(argv[i]);
    if (i == 0) {
      if (argument.find(L'"') != std::wstring::npos) {
        throw Error::custom(ErrorKind::kInvalidInput, "program name holds a double quote");
      }
      // Always between quotes: the parser reads the program name up to the
      // closing quote with no other rule, whatever else the name holds.
      line += L'"';
      line += argument;
      line += L'"';
      continue;
    }
    line += L' ';
    append_quoted(line, argument);
  }
  return line;
}

std::vector<std::string> split_command_line(std::wstring_view line) {
  std::vector<std::string> arguments;
  if (line.empty()) return arguments;
  auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  std::size_t at = 0;
  // The program name, without escapes: inside quotes to the closing one,
  // after which the next argument begins at once, or else to a blank.
  std::size_t end = 0;
  if (line[0] == L'"') {
    at = 1;
    end = std::min(line.find(L'"', 1), line.size());
  } else {
    end = std::min(line.find_first_of(L" \t"), line.size());
  }
  arguments.push_back(wide_to_wtf8(line.substr(at, end - at)));
  at = std::min(end + (line[0] == L'"' ? 1 : 0), line.size());

  while (true) {
    while (at < line.size() && blank(line[at]))
      ++at;
    if (at == line.size()) break;
    std::wstring argument;
    // Quotes seen in a row, the opening one counted: the third of a run
    // inside quotes is a literal quote.
    int quotes = 0;
    std::size_t backslashes = 0;
    for (; at < line.size() && (quotes != 0 || !blank(line[at])); ++at) {
      const wchar_t c = line[at];
      if (c == L'\\') {
        argument += c;
        ++backslashes;
        continue;
      }
      if (c != L'"') {
        argument += c;
        backslashes = 0;
        continue;
      }
      argument.resize(argument.size() - backslashes / 2);
      if (backslashes % 2 == 1) {
        argument.back() = L'"';
        backslashes = 0;
        continue;
      }
      backslashes = 0;
      ++quotes;
      while (at + 1 < line.size() && line[at + 1] == L'"') {
        ++at;
        if (++quotes == 3) {
          argument += L'"';
          quotes = 0;
        }
      }
      if (quotes == 2) quotes = 0;
    }
    arguments.push_back(wide_to_wtf8(argument));
  }
  return arguments;
}

}  // namespace platform
