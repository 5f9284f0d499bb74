#include "harness/case_journal.h"

#include <new>
#include <utility>

#include "harness/command_text.h"

namespace harness {

namespace {

// The calling thread's journal, set with its listener by JournalScope: the
// same object, seen as what it is, so that a listener something other than
// the harness installed (a test of the platform alone) is never taken for a
// journal.
thread_local CaseJournal* current_journal = nullptr;

}  // namespace

JournalScope::JournalScope(CaseJournal& journal) noexcept
    : listening_(journal), previous_(current_journal) {
  current_journal = &journal;
}

JournalScope::~JournalScope() {
  current_journal = previous_;
}

void CaseJournal::output_held_open(const platform::Command& command,
                                   std::chrono::nanoseconds waited) {
  try {
    output_held(command_text(command), waited);
  } catch (const std::bad_alloc&) {
    // A notice is only a courtesy; the run goes on without it.
  }
}

bool journal_open() {
  return current_journal != nullptr;
}

void record_tool_run(ToolRunRecord record) {
  if (CaseJournal* journal = current_journal) journal->record(std::move(record));
}

void note_output_held(std::string command, std::chrono::nanoseconds waited) {
  if (CaseJournal* journal = current_journal) journal->output_held(std::move(command), waited);
}

void note_run_started(std::string command) {
  if (CaseJournal* journal = current_journal) journal->run_started(std::move(command));
}

void note_run_ended() noexcept {
  if (CaseJournal* journal = current_journal) {
    try {
      journal->run_ended();
    } catch (const std::bad_alloc&) {
      // Only the notice of a long case would lack its command.
    }
  }
}

void note_home_left(HomeListing listing) noexcept {
  if (CaseJournal* journal = current_journal) {
    try {
      journal->home_left(std::move(listing));
    } catch (const std::bad_alloc&) {
      // The listing only helps to read a failure; the case's end goes on.
    }
  }
}

void show_beside_message(std::string lines) {
  if (CaseJournal* journal = current_journal) journal->beside_message(std::move(lines));
}

void offer_write(WriteOffer offer) {
  if (CaseJournal* journal = current_journal) journal->offer_write(std::move(offer));
}

void note_write_failed(std::string message) {
  if (CaseJournal* journal = current_journal) journal->write_failed(std::move(message));
}

void note_immediate_write(ImmediateWrite write) {
  if (CaseJournal* journal = current_journal) journal->immediate_write(std::move(write));
}

void note_warning(std::string text) {
  if (CaseJournal* journal = current_journal) journal->warn(std::move(text));
}

}  // namespace harness
