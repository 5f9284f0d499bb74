// Hands what the tool runs of a case tell to the harness: the record of each
// run, and the notice of a run whose output is held open. A case takes no
// arguments, so the runner installs a journal for the thread that runs the
// case, and the code that runs the tool tells whichever journal its thread
// has. The thread-local journal is one of the pieces of process-wide state
// the README lists under "Working on the code".
#pragma once

#include <chrono>
#include <string>

#include "harness/tool_run_record.h"

namespace harness {

class CaseJournal {
 public:
  // On the case's own thread.
  virtual void record(ToolRunRecord record) = 0;
  // On the case's own thread: `command` (as command_text.h renders it)
  // ended `waited` ago, but its output is still held open.
  virtual void output_held(std::string command, std::chrono::nanoseconds waited) = 0;

 protected:
  ~CaseJournal() = default;
};

// Whether the calling thread has a journal: false outside a case, and on a
// thread that a case started itself.
bool journal_open();

// Into the calling thread's journal; dropped when it has none.
void record_tool_run(ToolRunRecord record);
void note_output_held(std::string command, std::chrono::nanoseconds waited);

// While it lives, the calling thread's journal is `journal`.
class JournalScope {
 public:
  explicit JournalScope(CaseJournal& journal);
  ~JournalScope();
  JournalScope(const JournalScope&) = delete;
  JournalScope& operator=(const JournalScope&) = delete;

 private:
  CaseJournal* previous_;
};

}  // namespace harness
