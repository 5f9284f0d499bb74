#include "platform/command_line-windows.h"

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

}  // namespace platform
