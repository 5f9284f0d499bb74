#include "harness/runner.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "harness/case.h"

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// What a worker leaves behind. It keeps the exception itself rather than its
// text so that the worker allocates nothing after the case returns: the text
// is taken on the coordinating thread.
struct Outcome {
  std::exception_ptr error;
  std::chrono::nanoseconds duration{};
};

std::string failure_message(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CaseFailure& failure) {
    return failure.message();
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return std::string(kNonStandardException);
  }
}

// The state shared between the coordinator and the workers. Finished indexes
// are queued in the order the cases ended; the queue's capacity is reserved
// up front so that a worker's push cannot throw.
struct Completions {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::size_t> finished;
};

void run_worker(const RunnableCase& runnable, Outcome& outcome, Completions& completions,
                std::size_t index) noexcept {
  Clock::time_point start = Clock::now();
  try {
    runnable.run();
  } catch (...) {
    outcome.error = std::current_exception();
  }
  outcome.duration = Clock::now() - start;
  {
    std::lock_guard lock(completions.mutex);
    completions.finished.push_back(index);
  }
  // The coordinator joins this thread before the state goes away, so
  // notifying after the unlock is safe.
  completions.changed.notify_one();
}

struct Running {
  std::size_t index;
  Clock::time_point started;
  bool noticed = false;
};

}  // namespace

std::vector<CaseResult> run_cases(std::span<const RunnableCase> cases, const RunSettings& settings,
                                  RunObserver& observer) {
  const std::size_t limit = std::max<std::size_t>(settings.threads, 1);
  const bool watch_slow = limit > 1;

  std::vector<Outcome> outcomes(cases.size());
  Completions completions;
  completions.finished.reserve(cases.size());
  std::vector<Running> running;
  std::vector<std::size_t> ended;
  std::vector<CaseResult> results(cases.size());
  // Declared last so that, should this function be left by an exception,
  // every started thread is joined before the state it uses is destroyed.
  std::vector<std::jthread> threads(cases.size());

  std::size_t next = 0;
  while (next < cases.size() || !running.empty()) {
    while (running.size() < limit && next < cases.size()) {
      observer.case_started(cases[next].name);
      running.push_back({next, Clock::now()});
      threads[next] = std::jthread(run_worker, std::cref(cases[next]), std::ref(outcomes[next]),
                                   std::ref(completions), next);
      ++next;
    }

    {
      std::unique_lock lock(completions.mutex);
      auto any_ended = [&] { return !completions.finished.empty(); };
      std::optional<Clock::time_point> deadline;
      for (const Running& entry : running) {
        if (watch_slow && !entry.noticed) {
          Clock::time_point due = entry.started + settings.slow_threshold;
          deadline = deadline ? std::min(*deadline, due) : due;
        }
      }
      if (deadline) {
        completions.changed.wait_until(lock, *deadline, any_ended);
      } else {
        completions.changed.wait(lock, any_ended);
      }
      ended.assign(completions.finished.begin(), completions.finished.end());
      completions.finished.clear();
    }

    for (std::size_t index : ended) {
      threads[index].join();
      std::erase_if(running, [index](const Running& entry) { return entry.index == index; });
      CaseResult& result = results[index];
      result.name = cases[index].name;
      result.outcome = outcomes[index].error ? CaseOutcome::kFailed : CaseOutcome::kPassed;
      result.duration = outcomes[index].duration;
      if (outcomes[index].error) {
        result.message = failure_message(outcomes[index].error);
        outcomes[index].error = nullptr;
      }
      observer.case_finished(result);
    }

    if (watch_slow) {
      Clock::time_point now = Clock::now();
      for (Running& entry : running) {
        if (!entry.noticed && now - entry.started >= settings.slow_threshold) {
          entry.noticed = true;
          observer.case_slow(cases[entry.index].name);
        }
      }
    }
  }
  return results;
}

}  // namespace harness
