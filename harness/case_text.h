// A case's text, as every report gives it: its failure message, then what
// the check showed beside it (the golden file it read, a line diff) and the
// runs before its last that did not exit normally, then
// the records of its tool runs (tool_run_record.h), then, beside a message,
// what the homes it dropped held (home_listing.h) and how to run it again by
// hand (CaseResult::reproduction). Each part after the first
// comes after a blank line, so that a case with no message (one cut short,
// or a passing one under --show-output) starts with its first record. Each
// report escapes the message as it escapes messages, the names a home's
// listing shows so that each stays on its line, and the rest as it escapes
// text.
//
// The forms differ only in how a message that does not end in a line feed
// is closed. Where the text is read as lines (the console report, and the
// JSON stream's "stdout" field, which libtest fills with captured output),
// the message always ends its last line. JUnit's failure element holds the
// message as the importers show it beside the message attribute, so a line
// feed is added there only to set the parts that follow apart from it.
#pragma once

#include <string>
#include <string_view>

#include "harness/home_listing.h"
#include "harness/runner.h"
#include "harness/tool_run_record.h"

namespace harness {

struct CaseTextForm {
  bool message = true;
  bool records = true;
  // False for JUnit, as above.
  bool message_ends_line = true;
};

// What a failed case shows beside its message: the check's own lines, then
// a line for each earlier run that did not exit normally, since a crash of a
// run the case only starts shows in no check.
inline std::string beside_message_text(const CaseResult& result) {
  if (result.outcome != CaseOutcome::kFailed) return result.beside_message;
  std::string text = result.beside_message;
  if (!text.empty() && !text.ends_with('\n')) text += '\n';
  return text + earlier_abnormal_runs_text(result.runs);
}

// Whether the form gives the case any text, so that a report leaves out a
// section (or a field, or an element's text) that would be empty.
inline bool has_case_text(const CaseResult& result, CaseTextForm form) {
  return (form.message && (!result.message.empty() || !beside_message_text(result).empty() ||
                           !result.homes.empty() || !result.reproduction.empty())) ||
         (form.records && !result.runs.empty());
}

// Hands the pieces of the case's text, in order, to `write_message` (the
// message), `write_text` (line feeds, records and the listings' own words)
// and `write_name` (each name a listing shows, which the report escapes so
// that it stays on its line), leaving out what the form leaves out.
template <typename WriteMessage, typename WriteText, typename WriteName>
void write_case_text(const CaseResult& result, CaseTextForm form, WriteMessage&& write_message,
                     WriteText&& write_text, WriteName&& write_name) {
  const std::string beside_text = form.message ? beside_message_text(result) : std::string();
  const bool beside = !beside_text.empty();
  const bool records = form.records && !result.runs.empty();
  const bool homes = form.message && !result.homes.empty();
  const bool reproduction = form.message && !result.reproduction.empty();
  bool written = false;
  auto write_part = [&](std::string_view part) {
    if (written) write_text(std::string_view("\n"));
    write_text(part);
    written = true;
  };
  if (form.message && !result.message.empty()) {
    write_message(result.message);
    written = true;
    if (!result.message.ends_with('\n') &&
        (form.message_ends_line || beside || records || homes || reproduction)) {
      write_text(std::string_view("\n"));
    }
  }
  if (beside) write_part(beside_text);
  if (records) write_part(tool_runs_text(result.name, result.runs));
  if (homes) {
    for (const HomeListing& listing : result.homes) {
      if (written) write_text(std::string_view("\n"));
      write_home_listing(
          listing, [&](std::string_view text) { write_text(text); },
          [&](std::string_view name) { write_name(name); });
      written = true;
    }
  }
  if (reproduction) write_part(result.reproduction);
}

}  // namespace harness
