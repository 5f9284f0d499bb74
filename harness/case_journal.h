// Hands what a case's tool runs and homes tell to the harness: the record of
// each run, the notice of a run whose output is held open, and a home that
// could not be removed. A case takes no arguments, so the runner installs a
// journal on the thread that runs the case, as that thread's listener
// (platform/thread_listener.h), and the code that runs the tool tells
// whichever journal its thread has. What the platform tells arrives through
// the listener's side; what the harness and support tell, through the
// functions below.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "harness/tool_run_record.h"
#include "platform/thread_listener.h"

namespace harness {

class CaseJournal : public platform::ThreadListener {
 public:
  // On the case's own thread.
  virtual void record(ToolRunRecord record) = 0;
  // On the case's own thread: `command` (as command_text.h renders it)
  // ended `waited` ago, but its output is still held open.
  virtual void output_held(std::string command, std::chrono::nanoseconds waited) = 0;

  // The platform's notice, with its command rendered as the report renders
  // commands.
  void output_held_open(const platform::Command& command, std::chrono::nanoseconds waited) final;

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
  explicit JournalScope(CaseJournal& journal) noexcept : listening_(journal) {}

 private:
  platform::ListenOnThisThread listening_;
};

}  // namespace harness
