#include "harness/paste_form.h"

#include <algorithm>
#include <cstdio>

#include "harness/escape.h"
#include "platform/utf8.h"

namespace harness {

namespace {

// Whether the report shows the unit at `at` (one UTF-8 sequence, or one
// stray byte) as it is, on the line it stands on. A backslash is doubled
// when what follows it would read as an escape.
bool shown_as_is(std::string_view text, std::size_t at, std::size_t length) {
  const std::string_view unit = text.substr(at, length);
  if (unit == "\\") return !report_text(text.substr(at, 8)).starts_with("\\\\");
  if (unit == "\t" || unit == "\n" || unit == "\r") return false;
  return report_text(unit) == unit;
}

void append_octal(std::string& text, std::string_view bytes) {
  for (const char c : bytes) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03o",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    text += escape;
  }
}

}  // namespace

PasteForm paste_form(std::string_view sh_text) {
  PasteForm form;
  std::string& text = form.text;
  text.reserve(sh_text.size());
  bool quoted = false;
  // Where the quoted run opened last began its text, so that a run that
  // leaves it empty leaves no '' either.
  std::size_t opened_at = 0;
  auto unit_at = [&](std::size_t at) {
    return std::max<std::size_t>(platform::utf8::sequence_length(sh_text, at), 1);
  };
  for (std::size_t at = 0; at < sh_text.size();) {
    if (sh_text[at] == '\'') {
      quoted = !quoted;
      text += sh_text[at++];
      opened_at = text.size();
      continue;
    }
    const std::size_t length = quoted ? unit_at(at) : 1;
    if (!quoted || shown_as_is(sh_text, at, length)) {
      text.append(sh_text, at, length);
      at += length;
      continue;
    }
    // A run of units the report would change, up to the next unit shown as
    // it is or the quote that ends the quoted text: out of the quotes, and
    // through printf.
    std::size_t end = at;
    while (end < sh_text.size() && sh_text[end] != '\'' && !shown_as_is(sh_text, end, unit_at(end)))
      end += unit_at(end);
    std::string_view run = sh_text.substr(at, end - at);
    std::size_t line_feeds = 0;
    while (line_feeds < run.size() && run[run.size() - 1 - line_feeds] == '\n')
      ++line_feeds;
    run.remove_suffix(line_feeds);
    if (text.size() == opened_at) {
      text.pop_back();
    } else {
      text += '\'';
    }
    text += '"';
    if (!run.empty()) {
      text += "$(printf '";
      append_octal(text, run);
      text += "')";
    }
    for (std::size_t i = 0; i < line_feeds; ++i)
      text += "$nl";
    form.reads_newline |= line_feeds > 0;
    text += '"';
    at = end;
    if (at < sh_text.size() && sh_text[at] == '\'') {
      // The quoted text ends with the run.
      quoted = false;
      ++at;
    } else {
      text += '\'';
      opened_at = text.size();
    }
  }
  return form;
}

std::string paste_line(std::string_view sh_line) {
  PasteForm form = paste_form(sh_line);
  if (!form.reads_newline) return std::move(form.text);
  return "(" + std::string(kNewlineDefinition) + "; " + form.text + ")";
}

}  // namespace harness
