#include "tests/bash_standin/command_line.h"

namespace bash_standin {
namespace {

// Backslashes are literal except in a run before a quote, which the runtime
// halves; so such a run is doubled, and one more escapes the quote.
void append_argument(std::wstring& line, std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

}  // namespace

std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& args) {
  std::wstring line = L"\"";
  line += program;
  line += L'"';
  for (const auto& arg : args) {
    line += L' ';
    append_argument(line, arg);
  }
  return line;
}

}  // namespace bash_standin
