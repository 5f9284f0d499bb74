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

#include "harness/home_listing.h"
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

  // On the case's own thread: a tool run `command` starts, or the one
  // started last has ended, so that a case that runs long can be named
  // with what it runs.
  virtual void run_started(std::string /*command*/) {}
  virtual void run_ended() {}
  // On the case's own thread, as a home goes while the case fails (or is
  // cut short): what it held.
  virtual void home_left(HomeListing /*listing*/) {}
  // Whether a home a failing case drops is to be kept rather than removed:
  // the run's --keep-failed-homes.
  virtual bool keep_failed_homes() const noexcept { return false; }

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

// Into the calling thread's journal, as above; nothing when it has none.
void note_run_started(std::string command);
void note_run_ended() noexcept;
void note_home_left(HomeListing listing) noexcept;
bool keep_failed_homes() noexcept;

// While it lives, the calling thread's journal is `journal`.
class JournalScope {
 public:
  explicit JournalScope(CaseJournal& journal) noexcept : listening_(journal) {}

 private:
  platform::ListenOnThisThread listening_;
};

}  // namespace harness
