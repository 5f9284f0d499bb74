// Hands what a case's tool runs, homes and checks tell to the harness: the
// record of each run, the notice of a run whose output is held open, a home
// that could not be removed or what a dropped home held, the lines beside a
// failed check, the writes it offers for once it has passed, and a write it
// could not make. The run's modes are not the journal's: they are read from
// run_modes.h. A case takes no arguments, so the runner installs a journal on
// the thread that runs the case (JournalScope), which is also that thread's
// listener (platform/thread_listener.h), and the code that runs the tool
// tells whichever journal its thread has. What the platform tells arrives
// through the listener's side; what the harness and support tell, through
// the functions below.
#pragma once

#include <chrono>
#include <string>

#include "harness/home_listing.h"
#include "harness/tool_run_record.h"
#include "harness/write_offer.h"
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

  // The platform's notice, with its command rendered as the report renders
  // commands.
  void output_held_open(const platform::Command& command, std::chrono::nanoseconds waited) final;

  // On the case's own thread, each at most once a case's check fails: lines
  // the report shows beside the failure's message (the golden file the check
  // read, a diff), which stays the check's own; a later call replaces them.
  virtual void beside_message(std::string /*lines*/) {}
  // Written only if the case passes (write_offer.h).
  virtual void offer_write(WriteOffer /*offer*/) {}
  // A write the user asked for (a dumped value) that could not be made: the
  // run fails.
  virtual void write_failed(std::string /*message*/) {}
  // On the case's own thread: a file written at once, or left out.
  virtual void immediate_write(ImmediateWrite /*write*/) {}
  // On the case's own thread: what the user should know even when the case
  // passes (a golden value only a crash meets), shown once the run ends.
  virtual void warn(std::string /*text*/) {}

 protected:
  ~CaseJournal() = default;
};

// Whether the calling thread has a journal: false outside a case, and on a
// thread that a case started itself.
bool journal_open();

// Into the calling thread's journal; dropped when it has none.
void record_tool_run(ToolRunRecord record);
void note_output_held(std::string command, std::chrono::nanoseconds waited);
void show_beside_message(std::string lines);
void offer_write(WriteOffer offer);
void note_write_failed(std::string message);
void note_immediate_write(ImmediateWrite write);
void note_warning(std::string text);

// Into the calling thread's journal, as above; nothing when it has none.
void note_run_started(std::string command);
void note_run_ended() noexcept;
void note_home_left(HomeListing listing) noexcept;

// While it lives, the calling thread's journal, and its listener, is
// `journal`; the ones before it take over again afterwards.
class JournalScope {
 public:
  explicit JournalScope(CaseJournal& journal) noexcept;
  ~JournalScope();
  JournalScope(const JournalScope&) = delete;
  JournalScope& operator=(const JournalScope&) = delete;

 private:
  platform::ListenOnThisThread listening_;
  CaseJournal* previous_;
};

}  // namespace harness
