// Runs cases on threads of their own, at most a given number at once, and
// tells an observer, always on the calling thread, as each one ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harness/case.h"
#include "harness/case_journal.h"
#include "harness/home_listing.h"
#include "harness/message.h"
#include "harness/tool_run_record.h"
#include "harness/write_offer.h"
#include "platform/temp_dir.h"
#include "platform/thread_listener.h"

namespace harness {

// How a case ended. A case is interrupted when the run was cut short while it
// ran, so that it neither passed nor failed.
enum class CaseOutcome { kPassed, kFailed, kInterrupted };

struct CaseResult {
  std::string_view name;
  CaseOutcome outcome = CaseOutcome::kFailed;
  // Why the case failed; empty when it passed.
  Message message = {};
  std::chrono::nanoseconds duration{};
  // The tool runs the case made on its own thread, in the order they ended.
  std::vector<ToolRunRecord> runs = {};
  // The temporary directories (the case's home) that could not be removed
  // when the case ended, nor again once every case had ended, as UTF-8 text.
  std::vector<std::string> leftover_homes = {};
  // What each home the case dropped while failing (or cut short) held.
  std::vector<HomeListing> homes = {};
  // Lines shown right after the message (CaseJournal::beside_message): the
  // golden file the failing check read, or the diff of a golden output.
  std::string beside_message = {};
  // How to run the case again by hand (Case::reproduction), for a case that
  // did not pass; the driver fills it in once every case has ended.
  std::string reproduction = {};
  // The writes the case offered (write_offer.h), in the order offered.
  std::vector<OfferedWrite> offered_writes = {};
  // Offered or asked-for writes that could not be made; each fails the run.
  std::vector<std::string> write_errors = {};
  // Files written at once (dumped values) or left out, in the order told.
  std::vector<ImmediateWrite> immediate_writes = {};
  // Warnings the case told (CaseJournal::warn), shown once the run ends.
  std::vector<std::string> warnings = {};
};

// The tool run a case has going, for the notice of a case that runs long.
struct RunningCommand {
  // As command_text.h renders it.
  std::string command;
  // Which of the case's tool runs it is, from 1.
  std::size_t number = 0;
  // How long it has been running.
  std::chrono::nanoseconds running_for{};
};

// The message for a case that threw something not derived from
// std::exception, which carries no text of its own.
inline constexpr std::string_view kNonStandardException = "case threw a non-standard exception";

struct RunSettings {
  // How many cases may run at once; 0 is taken as 1, and a count above the
  // number of cases runs them all at once.
  std::size_t threads = 1;
  // With more than one thread, a case running longer than this is reported
  // to the observer once.
  std::chrono::nanoseconds slow_threshold = std::chrono::seconds(60);
  // Whether the run is being cut short: once it says so, no further case
  // starts. Asked before each start; never when empty.
  std::function<bool()> stop_starting = {};
  // Removes a directory a case could not remove and says whether it is gone;
  // a seam for tests.
  std::function<bool(const std::filesystem::path&)> remove_again = platform::remove_tree_fully;
  // How long a tool run on a case's thread waits for output held open after
  // its command ended before the observer hears of it.
  std::chrono::nanoseconds held_output_delay = platform::kDefaultHeldOutputDelay;
};

class RunObserver {
 public:
  // Before anything else of the case reaches the observer, once its thread
  // has started; after the verdicts made meanwhile on the cases before it,
  // so that with one case at a time it follows the previous case's
  // case_finished.
  virtual void case_started(std::string_view name) = 0;
  // Once the verdict on the case is final (see run_cases).
  virtual void case_finished(const CaseResult& result) = 0;
  // The case has run longer than the threshold; `running` is the tool run
  // it has going, if it has one.
  virtual void case_slow(std::string_view name, const RunningCommand* running = nullptr) = 0;
  // The case's command (program and arguments, quoted where needed) ended
  // `waited` ago, but its output is still held open, so the case waits on:
  // what a tool run on the case's own thread noted in its journal
  // (case_journal.h).
  virtual void case_output_held(std::string_view name, std::string_view command,
                                std::chrono::nanoseconds waited) = 0;
  // A tool run the case made on its own thread has ended; before the case's
  // end. Most observers need only the records the result holds.
  virtual void case_tool_run(std::string_view /*name*/, const ToolRunRecord& /*record*/) {}

 protected:
  ~RunObserver() = default;
};

// Starts the cases in the order given, each on its own thread, while fewer
// than settings.threads run and until settings.stop_starting says otherwise,
// and returns when every started thread has been joined. Whatever a case
// throws is caught on its thread and becomes its failure, except
// platform::Interrupted, which makes it interrupted; no case stops another,
// and none is ever stopped by the runner. A case's verdict is final once no
// interruption can turn it: at once, unless one of its tool runs may still
// turn out to have been ended by one (platform::ThreadListener::
// run_unsettled), in which case the verdict waits until then, not the case's
// place, and is interrupted if one came. A case that failed is judged before
// the next case starts, since its failure may stop the starts; others after.
// A temporary directory that a case could not remove (its thread's
// listener hears of it: ThreadListener::removal_failed) is tried again once
// every case has ended, and what still stands is in the case's result.
// The writes a case offered (write_offer.h) are made once its verdict is
// final, and only when it passed.
// Results come back for the cases that started, in the order of the cases.
std::vector<CaseResult> run_cases(std::span<const Case> cases, const RunSettings& settings,
                                  RunObserver& observer);

}  // namespace harness
