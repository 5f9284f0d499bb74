// What a person pastes into sh from the report: the re-run line and a
// case's reproduction block. The report escapes what a terminal must not
// be handed raw (escape.h), and an escaped word would name another file
// once pasted; so every such word is written here in a form that sh decodes
// back to the same bytes and that the report shows as it is. This form sits
// on top of the one sh quoting (platform/shell_syntax.h), reading the lines
// it wrote, and never reaches the scripts bash runs, which keep that
// quoting alone.
#pragma once

#include <string>
#include <string_view>

namespace harness {

// Defines $nl as one line feed, for the form below: a command substitution
// drops the line feeds it ends in, so they are kept with a sentinel that
// is removed afterwards.
inline constexpr std::string_view kNewlineDefinition = "nl=$(printf '\\n_'); nl=${nl%_}";

struct PasteForm {
  std::string text;
  // Whether `text` reads $nl, which kNewlineDefinition must set first.
  bool reads_newline = false;
};

// `sh_text` as the one sh quoting writes it, with every run of bytes inside
// its single quotes that the report would not show as it is (a control
// character, tab and line feed included, a byte that is not UTF-8, a
// character that reorders a terminal's text, a backslash the report would
// double) taken out of the quotes and written as "$(printf '\NNN...')",
// each byte in octal, the line feeds it ends in as $nl:
//   '/tmp/a'"$(printf '\342\200\256')"'b'
// dash has no $'...', and printf's octal escapes are the same in every sh.
// What is outside single quotes is the caller's sh and stays as it is.
PasteForm paste_form(std::string_view sh_text);

// A whole line in that form that a person pastes alone: the line as it is
// when it reads no $nl, else run in a subshell that defines it, so that the
// user's own shell keeps its variables:
//   (nl=$(printf '\n_'); nl=${nl%_}; KIV_BINARY='/a'"$nl" ./golden_kiv ...)
std::string paste_line(std::string_view sh_line);

}  // namespace harness
