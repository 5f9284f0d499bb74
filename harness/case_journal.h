// Hands what a case's tool runs, homes and golden checks tell to the
// harness (the record of each run, the notice of a run whose output is held
// open, a home that could not be removed or what a dropped home held, the
// lines beside a failed check, the golden files to bless), and hands them
// the run's modes (--bless, --dump, --keep-failed-homes). A case takes no arguments, so the runner
// installs a journal on the thread that runs the case, as that thread's listener
// (platform/thread_listener.h), and the code that runs the tool tells
// whichever journal its thread has. What the platform tells arrives through
// the listener's side; what the harness and support tell, through the
// functions below.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "harness/home_listing.h"
#include "harness/tool_run_record.h"
#include "platform/thread_listener.h"

namespace harness {

// What the user asked of the golden files for this run: the modes a case's
// golden checks read from its journal, since a case takes no arguments.
struct GoldenMode {
  // --bless: the exit-code and standard-output checks hold against what the
  // run observed, and the files that differ are offered for writing.
  bool bless = false;
  // --dump DIR: every observed value goes into DIR, whatever the outcome.
  std::optional<std::filesystem::path> dump_dir = {};
};

// A golden file a case under --bless would write. The harness only decides
// whether and when (once the case has passed); `write` is the golden files'
// owner's, and throws a std::exception naming the path when it cannot.
struct GoldenOffer {
  // As UTF-8 text.
  std::string path;
  // What changes, old against new, as lines for the report (a line diff).
  std::string change;
  std::function<void()> write;
};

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

  // On the case's own thread, each at most once a case's check fails: lines
  // the report shows beside the failure's message (the golden file the check
  // read, a diff), which stays the check's own; a later call replaces them.
  virtual void beside_message(std::string /*lines*/) {}
  virtual GoldenMode golden_mode() const { return {}; }
  // Under --bless; written only if the case passes.
  virtual void offer_golden_write(GoldenOffer /*offer*/) {}
  // A golden file, or a dumped one, that could not be written: the run fails.
  virtual void golden_write_failed(std::string /*message*/) {}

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
void offer_golden_write(GoldenOffer offer);
void note_golden_write_failed(std::string message);
// The calling thread's mode; none without a journal.
GoldenMode golden_mode();

// The lines beside a standard-output mismatch: the unified line diff of the
// golden file (labelled by its path) against what the run wrote, bounded and
// indented (line_diff.h). The bytes are only read, never kept.
std::string golden_output_diff(std::string_view golden_path, std::string_view golden,
                               std::string_view observed);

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
