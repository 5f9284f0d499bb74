#include "harness/runner.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <variant>

#include "harness/case.h"
#include "harness/case_journal.h"
#include "platform/interrupt.h"
#include "platform/path_text.h"
#include "platform/thread_listener.h"

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// What a worker leaves behind. It keeps the exception itself rather than its
// text so that the worker allocates nothing after the case returns: the text
// is taken on the coordinating thread.
struct Outcome {
  std::exception_ptr error;
  std::chrono::nanoseconds duration{};
  // What the case's temporary directories left behind when dropped.
  std::vector<std::filesystem::path> leftovers;
  // What the case told beside its message and of its writes
  // (case_journal.h).
  std::string beside_message;
  std::vector<WriteOffer> write_offers;
  std::vector<std::string> write_errors;
  std::vector<ImmediateWrite> immediate_writes;
  std::vector<std::string> warnings;
  // Until when an interruption that comes still turns the verdict, whatever
  // the case did: it may have ended one of the case's tool runs before the
  // suite heard of it (ThreadListener::run_unsettled). The clock's start
  // when no run left the verdict open, as on POSIX.
  Clock::time_point open_until = {};
};

Message failure_message(const std::exception_ptr& error);

// How a case that threw ended, with its message when it failed.
std::pair<CaseOutcome, Message> judge(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::Interrupted&) {
    return {CaseOutcome::kInterrupted, ""};
  } catch (...) {
    return {CaseOutcome::kFailed, failure_message(std::current_exception())};
  }
}

// The message is moved out of the exception, which nobody else holds by
// now, rather than copied: it may carry a whole captured output.
Message failure_message(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (CaseFailure& failure) {
    return failure.take_message();
  } catch (const std::exception& exception) {
    return std::string(exception.what());
  } catch (...) {
    return std::string(kNonStandardException);
  }
}

struct HeldOutput {
  std::string command;
  std::chrono::nanoseconds waited;
};

// What a case's thread told while it ran: a tool run's record, a notice of
// output held open, or what a home held as it went. One queue keeps them in
// the order they were told.
struct CaseNews {
  std::size_t index;
  std::variant<ToolRunRecord, HeldOutput, HomeListing> news;
};

// The tool run a case's thread has going, as its journal last told.
struct CurrentRun {
  std::string command;
  std::size_t number = 0;
  Clock::time_point started;
};

// The state shared between the coordinator and the workers. A case's index
// is queued in `ended` when its body has returned, after which its worker
// does nothing; in the order the cases ended. The queue's capacity is
// reserved up front so that a worker's push cannot throw.
struct Completions {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::size_t> ended;
  std::vector<CaseNews> told;
  // Per case, its tool run going, if any: read by the coordinator only to
  // name what a long case is running.
  std::vector<std::optional<CurrentRun>> current;

  bool any_news() const { return !ended.empty() || !told.empty(); }
};

// Queues what the case's tool runs and homes tell for the coordinator,
// which alone talks to the observer: the records, handed on as they come and
// kept with the result, the notices of output held open, and the listings of
// the homes it dropped. The homes that could not be removed stay with the
// case's outcome, for the retry after every case.
class WorkerJournal final : public CaseJournal {
 public:
  WorkerJournal(Completions& completions, std::size_t index, Outcome& outcome,
                const RunSettings& settings)
      : completions_(completions),
        index_(index),
        outcome_(outcome),
        held_output_delay_(settings.held_output_delay) {}

  // The outcome is this thread's alone until the case has ended, so these
  // need no lock.
  void beside_message(std::string lines) override { outcome_.beside_message = std::move(lines); }
  void offer_write(WriteOffer offer) override { outcome_.write_offers.push_back(std::move(offer)); }
  void write_failed(std::string message) override {
    outcome_.write_errors.push_back(std::move(message));
  }
  void immediate_write(ImmediateWrite write) override {
    outcome_.immediate_writes.push_back(std::move(write));
  }
  void warn(std::string text) override { outcome_.warnings.push_back(std::move(text)); }

  void record(ToolRunRecord record) override { tell(std::move(record)); }

  void run_started(std::string command) override {
    CurrentRun run{std::move(command), ++runs_started_, Clock::now()};
    std::lock_guard lock(completions_.mutex);
    completions_.current[index_] = std::move(run);
  }

  void run_ended() override {
    std::lock_guard lock(completions_.mutex);
    completions_.current[index_].reset();
  }

  void home_left(HomeListing listing) override { tell(std::move(listing)); }

  void output_held(std::string command, std::chrono::nanoseconds waited) override {
    tell(HeldOutput{std::move(command), waited});
  }

  void removal_failed(const std::filesystem::path& path) noexcept override {
    try {
      outcome_.leftovers.push_back(path);
    } catch (const std::bad_alloc&) {
      // Nothing else can be done from a destructor.
    }
  }

  std::chrono::nanoseconds held_output_delay() const noexcept override {
    return held_output_delay_;
  }

  void run_unsettled(Clock::time_point until) override {
    outcome_.open_until = std::max(outcome_.open_until, until);
  }

 private:
  void tell(std::variant<ToolRunRecord, HeldOutput, HomeListing> news) {
    try {
      {
        std::lock_guard lock(completions_.mutex);
        completions_.told.push_back({index_, std::move(news)});
      }
      completions_.changed.notify_one();
    } catch (const std::bad_alloc&) {
      // Records and notices only help to read a run; the case goes on
      // without them.
    }
  }

  Completions& completions_;
  std::size_t index_;
  Outcome& outcome_;
  std::chrono::nanoseconds held_output_delay_;
  std::size_t runs_started_ = 0;
};

void run_worker(const Case& test_case, Outcome& outcome, Completions& completions,
                std::size_t index, const RunSettings& settings) noexcept {
  WorkerJournal journal(completions, index, outcome, settings);
  Clock::time_point start = Clock::now();
  {
    const JournalScope journal_scope(journal);
    try {
      test_case.run();
    } catch (...) {
      outcome.error = std::current_exception();
    }
  }
  outcome.duration = Clock::now() - start;
  {
    std::lock_guard lock(completions.mutex);
    completions.ended.push_back(index);
  }
  // The coordinator joins this thread before the state goes away, so
  // notifying after the unlock is safe.
  completions.changed.notify_one();
}

// The one place offered writes are made: called once a case's verdict is
// final, so a case that failed or was cut short writes nothing and its
// result names what it would have written. No lock is taken although cases
// end while others run: no two cases offer the same file (write_offer.h).
void write_if_passed(CaseResult& result, Outcome& outcome) {
  for (WriteOffer& offer : outcome.write_offers) {
    OfferedWrite offered{std::move(offer.path), std::move(offer.change), false};
    if (result.outcome == CaseOutcome::kPassed) {
      try {
        offer.write();
        offered.written = true;
      } catch (const std::exception& error) {
        result.write_errors.emplace_back(error.what());
      }
    }
    result.offered_writes.push_back(std::move(offered));
  }
  outcome.write_offers.clear();
}

bool next_case_may_start(const RunSettings& settings) {
  return !settings.stop_starting || !settings.stop_starting();
}

// A directory a case could not remove has one more try once every case has
// ended: what held it then (the descriptors of the cases running beside it,
// under a low limit on descriptors) is gone by now. What still stands is
// named in its case's result, so that it is never left silently.
void retry_leftovers(std::vector<Outcome>& outcomes, std::vector<CaseResult>& results,
                     const RunSettings& settings) {
  for (std::size_t index = 0; index < results.size(); ++index) {
    for (const std::filesystem::path& path : outcomes[index].leftovers) {
      const bool gone = settings.remove_again ? settings.remove_again(path) : false;
      if (!gone) results[index].leftover_homes.push_back(platform::path_to_utf8(path));
    }
  }
}

struct Running {
  std::size_t index;
  Clock::time_point started;
  bool noticed = false;
};

// Starts the cases on worker threads as far as the limit allows and is the
// only one to talk to the observer: it passes on what the workers queue, in
// the order they queued it, and names the cases that run too long.
//
// A case holds its place while its body runs. Its verdict is final once no
// interruption can turn it any more (Outcome::open_until); until then it is
// pending, and the next cases start meanwhile. They are told of after the
// verdicts pending at their start, which are waited for then, so that with
// one case at a time the observer still hears of the cases one after
// another. Otherwise a verdict comes when its time does, or an interruption:
// one comes with the end of a case it cuts short, and with no case running
// the pending verdicts are waited for at once.
class Coordinator {
 public:
  Coordinator(std::span<const Case> cases, const RunSettings& settings, RunObserver& observer)
      : cases_(cases),
        settings_(settings),
        observer_(observer),
        watch_slow_(settings.threads > 1),
        // More threads than cases can never run, so the limit is at most the
        // number of cases, however large a count the options accept.
        limit_(std::min(std::max<std::size_t>(settings.threads, 1),
                        std::max<std::size_t>(cases.size(), 1))),
        outcomes_(cases.size()),
        results_(cases.size()),
        threads_(cases.size()) {
    completions_.ended.reserve(cases.size());
    completions_.current.resize(cases.size());
  }

  std::vector<CaseResult> run() {
    while (true) {
      finish_ended_and_start();
      // With every started case judged, a case that could start has.
      if (judged_ == next_) break;
      wait_for_news();
      pass_on_news();
      if (watch_slow_) notice_slow_cases();
    }
    results_.resize(next_);
    retry_leftovers(outcomes_, results_, settings_);
    return std::move(results_);
  }

 private:
  bool may_start() const { return next_case_may_start(settings_); }

  void finish_ended_and_start() {
    pending_.insert(pending_.end(), ended_.begin(), ended_.end());
    ended_.clear();
    // Soonest due first, so that no verdict waits for a later one.
    std::stable_sort(pending_.begin(), pending_.end(), [&](std::size_t a, std::size_t b) {
      return outcomes_[a].open_until < outcomes_[b].open_until;
    });
    // A case that threw may have failed, and whether another case starts
    // may rest on that (--fail-fast), so a start waits for its verdict. One
    // that returned can only turn out interrupted, which stop_starting
    // tells by itself.
    if (running_.size() < limit_ && next_ < cases_.size()) {
      finish_pending([&](std::size_t index) { return outcomes_[index].error != nullptr; });
    }
    const std::size_t first_started = next_;
    while (running_.size() < limit_ && next_ < cases_.size() && may_start()) {
      running_.push_back({next_, Clock::now()});
      threads_[next_] =
          std::jthread(run_worker, std::cref(cases_[next_]), std::ref(outcomes_[next_]),
                       std::ref(completions_), next_, std::cref(settings_));
      ++next_;
    }
    // The cases just started are told of after the verdicts pending at
    // their start; with no case running, nothing but the verdicts is left
    // to wait for.
    const bool wait = next_ > first_started || running_.empty();
    const Clock::time_point now = Clock::now();
    finish_pending([&](std::size_t index) { return wait || outcomes_[index].open_until <= now; });
    // What the cases just started tell comes with the next wait, after this.
    for (std::size_t index = first_started; index < next_; ++index)
      observer_.case_started(cases_[index].name);
  }

  // Makes final, in their order, the pending verdicts `which` picks.
  template <typename Which>
  void finish_pending(Which which) {
    std::erase_if(pending_, [&](std::size_t index) {
      if (!which(index)) return false;
      finish(index);
      return true;
    });
  }

  // Until a worker has queued something, or the next slow case or pending
  // verdict is due.
  void wait_for_news() {
    std::unique_lock lock(completions_.mutex);
    auto any_news = [&] { return completions_.any_news(); };
    std::optional<Clock::time_point> deadline;
    auto due_by = [&](Clock::time_point due) {
      deadline = deadline ? std::min(*deadline, due) : due;
    };
    for (const Running& entry : running_) {
      if (watch_slow_ && !entry.noticed) due_by(entry.started + settings_.slow_threshold);
    }
    for (std::size_t index : pending_)
      due_by(outcomes_[index].open_until);
    if (deadline) {
      completions_.changed.wait_until(lock, *deadline, any_news);
    } else {
      completions_.changed.wait(lock, any_news);
    }
    ended_.assign(completions_.ended.begin(), completions_.ended.end());
    completions_.ended.clear();
    told_.swap(completions_.told);
    completions_.told.clear();
  }

  void pass_on_news() {
    // Before the verdicts, so that all a case told comes before its end.
    for (CaseNews& told : told_)
      tell(told);
    told_.clear();
    for (std::size_t index : ended_) {
      threads_[index].join();
      std::erase_if(running_, [index](const Running& entry) { return entry.index == index; });
    }
  }

  void tell(CaseNews& told) {
    const std::string_view name = cases_[told.index].name;
    if (auto* record = std::get_if<ToolRunRecord>(&told.news)) {
      observer_.case_tool_run(name, *record);
      results_[told.index].runs.push_back(std::move(*record));
    } else if (auto* listing = std::get_if<HomeListing>(&told.news)) {
      // The home's runs were recorded before it went, so their records
      // can say that it stays.
      for (ToolRunRecord& run : results_[told.index].runs) {
        if (listing->kept && run.home == listing->home) run.home_kept = true;
      }
      results_[told.index].homes.push_back(std::move(*listing));
    } else {
      const auto& notice = std::get<HeldOutput>(told.news);
      observer_.case_output_held(name, notice.command, notice.waited);
    }
  }

  // The verdict on a case is made here, and only here: the case's body has
  // returned, and once the wait below is over no interruption can turn what
  // it did any more. Whatever acts on a verdict follows from this point.
  void finish(std::size_t index) {
    ++judged_;
    CaseResult& result = results_[index];
    Outcome& outcome = outcomes_[index];
    result.name = cases_[index].name;
    result.outcome = CaseOutcome::kPassed;
    result.duration = outcome.duration;
    if (platform::await_interruption(outcome.open_until)) {
      result.outcome = CaseOutcome::kInterrupted;
    } else if (outcome.error) {
      std::tie(result.outcome, result.message) = judge(outcome.error);
    }
    result.beside_message = std::move(outcome.beside_message);
    result.write_errors = std::move(outcome.write_errors);
    result.immediate_writes = std::move(outcome.immediate_writes);
    result.warnings = std::move(outcome.warnings);
    write_if_passed(result, outcome);
    outcome.error = nullptr;
    observer_.case_finished(result);
  }

  void notice_slow_cases() {
    const Clock::time_point now = Clock::now();
    for (Running& entry : running_) {
      if (!entry.noticed && now - entry.started >= settings_.slow_threshold) {
        entry.noticed = true;
        std::optional<RunningCommand> running;
        {
          std::lock_guard lock(completions_.mutex);
          if (const auto& current = completions_.current[entry.index]) {
            running = RunningCommand{current->command, current->number, now - current->started};
          }
        }
        observer_.case_slow(cases_[entry.index].name, running ? &*running : nullptr);
      }
    }
  }

  std::span<const Case> cases_;
  const RunSettings& settings_;
  RunObserver& observer_;
  const bool watch_slow_;
  const std::size_t limit_;
  std::size_t next_ = 0;
  // How many verdicts are out.
  std::size_t judged_ = 0;
  std::vector<Outcome> outcomes_;
  std::vector<CaseResult> results_;
  // The cases whose bodies run: they hold the places.
  std::vector<Running> running_;
  // The cases that have ended, with their verdicts not out yet: what the
  // last wait took from the workers, and those whose verdicts wait for
  // their time.
  std::vector<std::size_t> ended_;
  std::vector<std::size_t> pending_;
  // What the cases told, as the last wait took it.
  std::vector<CaseNews> told_;
  Completions completions_;
  // Declared last so that, should the run be left by an exception, every
  // started thread is joined before the state it uses is destroyed.
  std::vector<std::jthread> threads_;
};

}  // namespace

std::vector<CaseResult> run_cases(std::span<const Case> cases, const RunSettings& settings,
                                  RunObserver& observer) {
  return Coordinator(cases, settings, observer).run();
}

}  // namespace harness
