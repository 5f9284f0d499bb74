#include "harness/case_journal.h"

#include <utility>

namespace harness {

namespace {

thread_local CaseJournal* current_journal = nullptr;

}  // namespace

bool journal_open() {
  return current_journal != nullptr;
}

void record_tool_run(ToolRunRecord record) {
  if (current_journal) current_journal->record(std::move(record));
}

void note_output_held(std::string command, std::chrono::nanoseconds waited) {
  if (current_journal) current_journal->output_held(std::move(command), waited);
}

JournalScope::JournalScope(CaseJournal& journal) : previous_(current_journal) {
  current_journal = &journal;
}

JournalScope::~JournalScope() {
  current_journal = previous_;
}

}  // namespace harness
