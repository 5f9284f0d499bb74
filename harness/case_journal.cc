#include "harness/case_journal.h"

#include <new>
#include <utility>

#include "harness/command_text.h"
#include "harness/line_diff.h"

namespace harness {

namespace {

// The thread's listener is its journal unless something other than the
// harness installed it (a test of the platform alone).
CaseJournal* current_journal() noexcept {
  return dynamic_cast<CaseJournal*>(platform::thread_listener());
}

}  // namespace

void CaseJournal::output_held_open(const platform::Command& command,
                                   std::chrono::nanoseconds waited) {
  try {
    output_held(command_text(command), waited);
  } catch (const std::bad_alloc&) {
    // A notice is only a courtesy; the run goes on without it.
  }
}

bool journal_open() {
  return current_journal() != nullptr;
}

void record_tool_run(ToolRunRecord record) {
  if (CaseJournal* journal = current_journal()) journal->record(std::move(record));
}

void note_output_held(std::string command, std::chrono::nanoseconds waited) {
  if (CaseJournal* journal = current_journal()) journal->output_held(std::move(command), waited);
}

void note_run_started(std::string command) {
  if (CaseJournal* journal = current_journal()) journal->run_started(std::move(command));
}

void note_run_ended() noexcept {
  if (CaseJournal* journal = current_journal()) {
    try {
      journal->run_ended();
    } catch (const std::bad_alloc&) {
      // Only the notice of a long case would lack its command.
    }
  }
}

void note_home_left(HomeListing listing) noexcept {
  if (CaseJournal* journal = current_journal()) {
    try {
      journal->home_left(std::move(listing));
    } catch (const std::bad_alloc&) {
      // The listing only helps to read a failure; the case's end goes on.
    }
  }
}

bool keep_failed_homes() noexcept {
  const CaseJournal* journal = current_journal();
  return journal != nullptr && journal->keep_failed_homes();
}

void show_beside_message(std::string lines) {
  if (CaseJournal* journal = current_journal()) journal->beside_message(std::move(lines));
}

void offer_golden_write(GoldenOffer offer) {
  if (CaseJournal* journal = current_journal()) journal->offer_golden_write(std::move(offer));
}

void note_golden_write_failed(std::string message) {
  if (CaseJournal* journal = current_journal()) journal->golden_write_failed(std::move(message));
}

GoldenMode golden_mode() {
  const CaseJournal* journal = current_journal();
  return journal ? journal->golden_mode() : GoldenMode{};
}

std::string golden_output_diff(std::string_view golden_path, std::string_view golden,
                               std::string_view observed) {
  return unified_line_diff(golden_path, golden, observed);
}

}  // namespace harness
