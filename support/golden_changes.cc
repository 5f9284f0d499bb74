/*
 * Renders what --bless and --dump did as the words the harness prints around its summary.
 * closing_words is the entry point: under bless it sets golden_changes_text before the summary and
 * blessed_line after; with a dump directory it appends not_dumped_text before and dumped_line
 * after; then add_golden_temporaries_words adds temporary-file words in every mode. Every count
 * and text reads the same CaseResult span, offered_writes for blessing and immediate_writes for
 * dumping. A bless offer counts only when written is set, and a dump only when left_out_because is
 * empty.
 */
#include "support/golden_changes.h"

#include <string_view>

#include "platform/path_text.h"
#include "support/golden_temporaries.h"

namespace support {
namespace {

using harness::CaseOutcome;
using harness::CaseResult;
using harness::OfferedWrite;

// Prefixes each line of `lines` with `indent`, keeping the line's own newline; a last line without
// one gets one, so "a\nb" with "  " becomes "  a\n  b\n". Empty input yields "", never a bare
// newline.
std::string indented(std::string_view lines, std::string_view indent) {
  std::string text;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    // end lands just past the newline, or at the end when the last line has none, so the substring
    // keeps its newline.
    end = end == std::string_view::npos ? lines.size() : end + 1;
    text += indent;
    text += lines.substr(start, end - start);
    start = end;
  }
  if (!text.empty() && !text.ends_with('\n')) text += '\n';
  return text;
}

std::string_view outcome_word(CaseOutcome outcome) {
  // Only asked about a case that did not pass; any such outcome other than interrupted is worded
  // "failed".
  return outcome == CaseOutcome::kInterrupted ? "interrupted" : "failed";
}

}  // namespace

std::size_t blessed_count(std::span<const CaseResult> results) {
  std::size_t count = 0;
  for (const CaseResult& result : results) {
    for (const OfferedWrite& offered : result.offered_writes)
      count += offered.written ? 1 : 0;
  }
  return count;
}

std::string blessed_line(std::size_t count) {
  // The singular is used only for exactly one, so 0 gives "blessed 0 golden files".
  return "blessed " + std::to_string(count) + (count == 1 ? " golden file" : " golden files");
}

std::string golden_changes_text(std::span<const CaseResult> results) {
  std::string written;
  std::string not_written;
  for (const CaseResult& result : results) {
    for (const OfferedWrite& offered : result.offered_writes) {
      // Each offer gets a head "    NAME: PATH"; a written one is followed by its change indented
      // four more, on top of any indent the change already carries.
      const std::string head = "    " + std::string(result.name) + ": " + offered.path;
      if (offered.written) {
        written += head + "\n" + indented(offered.change, "    ");
      } else if (result.outcome != CaseOutcome::kPassed) {
        not_written += head + " (" + std::string(outcome_word(result.outcome)) + ")\n";
      } else {
        // Passed, yet the write failed: the run's errors name it.
        not_written += head + " (could not be written)\n";
      }
    }
  }
  // Each section comes after a blank line and only when it has an entry; with neither, "" adds
  // nothing before the summary.
  std::string text;
  if (!written.empty()) text += "\nblessed golden files:\n" + written;
  if (!not_written.empty()) {
    text += "\nnot blessed, since the case did not pass or the file could not be written:\n" +
            not_written;
  }
  return text;
}

std::size_t dumped_count(std::span<const CaseResult> results) {
  std::size_t count = 0;
  for (const CaseResult& result : results) {
    for (const harness::ImmediateWrite& write : result.immediate_writes)
      count += write.left_out_because.empty() ? 1 : 0;
  }
  return count;
}

std::string dumped_line(std::size_t count, std::string_view dir) {
  return "dumped " + std::to_string(count) + (count == 1 ? " golden value" : " golden values") +
         " into " + std::string(dir);
}

std::string not_dumped_text(std::span<const CaseResult> results) {
  std::string lines;
  for (const CaseResult& result : results) {
    for (const harness::ImmediateWrite& write : result.immediate_writes) {
      // Only the writes left out are listed, each with its reason in parentheses.
      if (write.left_out_because.empty()) continue;
      lines += "    " + std::string(result.name) + ": " + write.path + " (" +
               write.left_out_because + ")\n";
    }
  }
  // Only a run that did not exit normally leaves a value out
  // (golden_observed.h).
  return lines.empty() ? "" : "\nnot dumped, since the run did not exit normally:\n" + lines;
}

harness::ClosingWords closing_words(const harness::RunModes& modes,
                                    std::span<const CaseResult> results) {
  harness::ClosingWords words;
  if (modes.bless) {
    // Assigned rather than appended, so the bless sections come first and the dump list follows
    // them.
    words.before_summary = golden_changes_text(results);
    words.after_summary.push_back(blessed_line(blessed_count(results)));
  }
  if (modes.dump_dir) {
    // Appended, so under both modes the not-dumped list comes after the bless sections.
    words.before_summary += not_dumped_text(results);
    words.after_summary.push_back(
        dumped_line(dumped_count(results), platform::path_to_utf8(*modes.dump_dir)));
  }
  // Runs in every mode, even with neither bless nor dump, since a run without bless still warns of
  // leftovers in the golden directory.
  add_golden_temporaries_words(words, modes);
  return words;
}

}  // namespace support
