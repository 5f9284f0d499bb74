// The pieces of cmd.exe's quoting that shell_line is made of, for another
// text a person pastes into cmd.exe (support/reproduction-windows.cc): one
// quoting for every line of cmd.exe the suite writes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text with a caret before each character cmd.exe reads as its own
// outside double quotes (& | < > ^ ( ) " % !), for a place where cmd.exe
// reads it unquoted: a `set NAME=value`, what `echo:` prints, what
// `set /p =` writes. Its double quotes then open nothing. `^%` holds
// because cmd, reading a typed line, leaves a %NAME^% whose name is no
// variable as it is, and only then takes the caret away.
std::string cmd_escaped(std::string_view text);

// The text as one word of a command line, for the C runtime's parser to
// split back into exactly `text`: as it is when it holds nothing cmd.exe or
// the parser would read (and `always_quote` is false), else between double
// quotes, with each % set outside them with its caret.
std::string cmd_word(std::string_view text, bool always_quote);

// Whether cmd.exe would end a typed line inside the text: it ends one at a
// line break (and a NUL) whatever quotes or carets stand before it, so a
// text holding one cannot be pasted as part of a line.
bool breaks_cmd_line(std::string_view text);

}  // namespace platform
