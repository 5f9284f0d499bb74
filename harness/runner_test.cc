#include "harness/runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harness/case.h"
#include "harness/case_journal.h"
#include "platform/interrupt.h"
#include "platform/thread_listener.h"

namespace harness {
namespace {

using namespace std::chrono_literals;

// Long enough never to be reached by a correct runner; it only turns a hang
// into a failure.
constexpr auto kGiveUp = 10s;

// The runner calls its observer on the calling thread only, so this needs
// no lock of its own.
struct Recorder : RunObserver {
  struct Event {
    std::string kind;
    std::string name;
    bool operator==(const Event&) const = default;
  };
  std::vector<Event> events;
  std::function<void(std::string_view)> on_slow;
  std::vector<RunningCommand> slow_runs;

  void case_started(std::string_view name) override {
    events.push_back({"started", std::string(name)});
  }
  void case_finished(const CaseResult& result) override {
    events.push_back({"finished", std::string(result.name)});
  }
  void case_slow(std::string_view name, const RunningCommand* running = nullptr) override {
    events.push_back({"slow", std::string(name)});
    if (running) slow_runs.push_back(*running);
    if (on_slow) on_slow(name);
  }
  void case_output_held(std::string_view name, std::string_view command,
                        std::chrono::nanoseconds waited) override {
    events.push_back({"held", std::string(name) + ": " + std::string(command) + " after " +
                                  std::to_string(waited.count()) + "ns"});
  }
  void case_tool_run(std::string_view name, const ToolRunRecord& record) override {
    events.push_back({"run", std::string(name) + ": " + record.command});
  }
  std::vector<std::string> names_of(const std::string& kind) const {
    std::vector<std::string> names;
    for (const Event& event : events) {
      if (event.kind == kind) names.push_back(event.name);
    }
    return names;
  }
};

// A log the cases write to from their threads.
class Log {
 public:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

TEST(RunCases, OneThreadRunsCasesInOrderOneAfterAnother) {
  Log log;
  const std::vector<std::string> names = {"c", "a", "d", "b"};
  std::vector<Case> cases;
  for (const std::string& name : names) {
    cases.push_back({name, [&log, &name] {
                       log.add("start " + name);
                       // Gives an overlapping start time to show in the log.
                       std::this_thread::sleep_for(5ms);
                       log.add("end " + name);
                     }});
  }
  Recorder recorder;
  std::vector<CaseResult> results = run_cases(cases, {.threads = 1}, recorder);

  EXPECT_EQ(log.entries(), (std::vector<std::string>{"start c", "end c", "start a", "end a",
                                                     "start d", "end d", "start b", "end b"}));
  EXPECT_EQ(recorder.names_of("finished"), names);
  // Each start is told before the case runs, so one at a time they alternate.
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_GT(recorder.events.size(), 2 * i + 1);
    EXPECT_EQ(recorder.events[2 * i], (Recorder::Event{"started", names[i]}));
    EXPECT_EQ(recorder.events[2 * i + 1], (Recorder::Event{"finished", names[i]}));
  }
  ASSERT_EQ(results.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(results[i].name, names[i]);
    EXPECT_EQ(results[i].outcome, CaseOutcome::kPassed);
    EXPECT_GE(results[i].duration, 5ms) << names[i];
  }
}

// Counts the cases inside their bodies. The first `wave` cases wait for one
// another, so a runner that cannot run that many at once shows a maximum
// below it; every case then stays a little while, so that a runner starting
// one too many shows a maximum above it.
class Concurrency {
 public:
  explicit Concurrency(int wave) : wave_(wave) {}

  void enter_and_leave() {
    std::unique_lock lock(mutex_);
    ++entered_;
    ++active_;
    max_active_ = std::max(max_active_, active_);
    changed_.notify_all();
    changed_.wait_for(lock, kGiveUp, [&] { return entered_ >= wave_; });
    lock.unlock();
    std::this_thread::sleep_for(20ms);
    lock.lock();
    --active_;
  }
  int max_active() {
    std::lock_guard lock(mutex_);
    return max_active_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int wave_;
  int entered_ = 0;
  int active_ = 0;
  int max_active_ = 0;
};

TEST(RunCases, RunsAtMostTheThreadCountAtOnce) {
  for (std::size_t threads : {2u, 3u}) {
    Concurrency concurrency(static_cast<int>(threads));
    std::vector<Case> cases(8, {"case", [&concurrency] { concurrency.enter_and_leave(); }});
    Recorder recorder;
    std::vector<CaseResult> results = run_cases(cases, {.threads = threads}, recorder);
    EXPECT_EQ(concurrency.max_active(), static_cast<int>(threads)) << threads << " threads";
    EXPECT_EQ(recorder.names_of("finished").size(), cases.size());
    EXPECT_TRUE(std::all_of(results.begin(), results.end(),
                            [](auto& r) { return r.outcome == CaseOutcome::kPassed; }));
  }
}

TEST(RunCases, ACountAboveTheCasesRunsThemAllAtOnce) {
  // The largest count the options accept must not be taken as a size.
  for (std::size_t threads : {std::size_t{100000}, SIZE_MAX}) {
    Concurrency concurrency(5);
    std::vector<Case> cases(5, {"case", [&concurrency] { concurrency.enter_and_leave(); }});
    Recorder recorder;
    std::vector<CaseResult> results = run_cases(cases, {.threads = threads}, recorder);
    EXPECT_EQ(concurrency.max_active(), 5) << threads << " threads";
    ASSERT_EQ(results.size(), cases.size());
    EXPECT_TRUE(std::all_of(results.begin(), results.end(),
                            [](auto& r) { return r.outcome == CaseOutcome::kPassed; }));
  }
}

TEST(RunCases, FailuresAreCaughtWhateverIsThrownAndStopNoOtherCase) {
  for (std::size_t threads : {1u, 4u}) {
    Log log;
    std::vector<Case> cases = {
        {"passes_first", [&] { log.add("passes_first"); }},
        {"case_failure",
         [&] {
           log.add("case_failure");
           throw CaseFailure("expected 1\nactual 2\n");
         }},
        {"std_exception",
         [&] {
           log.add("std_exception");
           throw std::runtime_error("disk on fire");
         }},
        {"throws_int",
         [&] {
           log.add("throws_int");
           throw 42;
         }},
        {"empty_function", {}},
        {"passes_last", [&] { log.add("passes_last"); }},
    };
    Recorder recorder;
    std::vector<CaseResult> results = run_cases(cases, {.threads = threads}, recorder);

    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::vector<std::string> ran = log.entries();
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"case_failure", "passes_first", "passes_last",
                                             "std_exception", "throws_int"}));
    ASSERT_EQ(results.size(), cases.size());
    struct Expected {
      CaseOutcome outcome;
      std::string message;
    };
    const Expected expected[] = {
        {CaseOutcome::kPassed, ""},
        {CaseOutcome::kFailed, "expected 1\nactual 2\n"},
        {CaseOutcome::kFailed, "disk on fire"},
        {CaseOutcome::kFailed, std::string(kNonStandardException)},
        {CaseOutcome::kFailed, std::bad_function_call().what()},
        {CaseOutcome::kPassed, ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
      EXPECT_EQ(results[i].name, cases[i].name);
      EXPECT_EQ(results[i].outcome, expected[i].outcome) << cases[i].name;
      EXPECT_EQ(results[i].message, expected[i].message) << cases[i].name;
    }
  }
}

TEST(RunCases, CaseStillRunningAfterTheThresholdIsNamedOnce) {
  std::promise<void> noticed;
  std::future<void> notice = noticed.get_future();
  bool saw_notice = false;
  std::vector<Case> cases = {
      {"quick", [] {}},
      {"stuck",
       [&] {
         saw_notice = notice.wait_for(kGiveUp) == std::future_status::ready;
         // Long enough past the notice for a repeated one to show.
         std::this_thread::sleep_for(200ms);
       }},
  };
  Recorder recorder;
  recorder.on_slow = [&](std::string_view name) {
    if (name == "stuck") noticed.set_value();
  };
  run_cases(cases, {.threads = 2, .slow_threshold = 50ms}, recorder);

  EXPECT_TRUE(saw_notice);
  std::vector<Recorder::Event> stuck_events;
  for (const Recorder::Event& event : recorder.events) {
    if (event.name == "stuck") stuck_events.push_back(event);
  }
  EXPECT_EQ(stuck_events, (std::vector<Recorder::Event>{
                              {"started", "stuck"}, {"slow", "stuck"}, {"finished", "stuck"}}));
}

TEST(RunCases, ASlowCaseIsNamedWithTheToolRunItHasGoing) {
  using Clock = std::chrono::steady_clock;
  std::promise<void> noticed;
  std::future<void> notice = noticed.get_future();
  std::atomic<Clock::time_point> live_from{};
  Clock::time_point noticed_at{};
  std::vector<Case> cases = {
      {"quick", [] {}},
      {"stuck",
       [&] {
         note_run_started("kiv setup");
         note_run_ended();
         std::this_thread::sleep_for(20ms);
         live_from = Clock::now();
         note_run_started("kiv live");
         notice.wait_for(kGiveUp);
         note_run_ended();
       }},
  };
  Recorder recorder;
  recorder.on_slow = [&](std::string_view name) {
    if (name != "stuck") return;
    noticed_at = Clock::now();
    noticed.set_value();
  };
  run_cases(cases, {.threads = 2, .slow_threshold = 50ms}, recorder);
  ASSERT_EQ(recorder.slow_runs.size(), 1u);
  EXPECT_EQ(recorder.slow_runs[0].command, "kiv live");
  EXPECT_EQ(recorder.slow_runs[0].number, 2u);
  // The run started some 20 ms into the case, so what it has run for is the
  // run's time, at most the time from its start to the notice, and not the
  // case's, however late the notice comes.
  EXPECT_GT(recorder.slow_runs[0].running_for, 0ns);
  EXPECT_LE(recorder.slow_runs[0].running_for, noticed_at - live_from.load());
}

TEST(RunCases, ADirectoryACaseCouldNotRemoveIsTriedAgainAfterAllAndNamedIfItStays) {
  // Each case notes on its own thread what its dropped homes left behind;
  // the retry comes only after every case has ended.
  std::atomic<int> running = 0;
  std::vector<std::string> running_at_retry;
  auto leaves = [&](std::vector<std::string> paths) {
    return [&running, paths] {
      ++running;
      // As a home dropped on the case's thread tells it.
      for (const std::string& path : paths)
        platform::thread_listener()->removal_failed(path);
      std::this_thread::sleep_for(20ms);
      --running;
    };
  };
  std::vector<Case> cases = {{"clean", leaves({})},
                             {"stuck", leaves({"stuck-home", "freed-home"})},
                             {"freed", leaves({"freed-again"})}};
  RunSettings settings{.threads = 3};
  settings.remove_again = [&](const std::filesystem::path& path) {
    running_at_retry.push_back(path.string() + " " + std::to_string(running.load()));
    return path.string().starts_with("freed");
  };
  Recorder recorder;
  std::vector<CaseResult> results = run_cases(cases, settings, recorder);

  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].leftover_homes, std::vector<std::string>{});
  EXPECT_EQ(results[1].leftover_homes, std::vector<std::string>{"stuck-home"});
  EXPECT_EQ(results[2].leftover_homes, std::vector<std::string>{});
  std::sort(running_at_retry.begin(), running_at_retry.end());
  EXPECT_EQ(running_at_retry,
            (std::vector<std::string>{"freed-again 0", "freed-home 0", "stuck-home 0"}));
  // Outside a case nobody listens.
  EXPECT_EQ(platform::thread_listener(), nullptr);
}

TEST(RunCases, OneThreadNamesNoSlowCase) {
  std::vector<Case> cases = {{"slow", [] { std::this_thread::sleep_for(50ms); }}};
  Recorder recorder;
  run_cases(cases, {.threads = 1, .slow_threshold = 1ms}, recorder);
  EXPECT_EQ(recorder.events,
            (std::vector<Recorder::Event>{{"started", "slow"}, {"finished", "slow"}}));
}

TEST(RunCases, EachCaseKeepsTheRecordsAndNoticesMadeOnItsOwnThreadInOrder) {
  auto recording = [](std::string prefix) {
    return [prefix] {
      record_tool_run({.command = prefix + " 1"});
      // A thread the case starts has no journal: its runs are not the case's.
      std::thread([prefix] {
        record_tool_run({.command = prefix + " elsewhere"});
        note_output_held(prefix + " elsewhere", 1ms);
      }).join();
      note_output_held(prefix + " lingering", 5ms);
      record_tool_run({.command = prefix + " 2"});
      if (prefix == "b") throw CaseFailure("boom");
    };
  };
  const std::vector<Case> cases = {{"a", recording("a")}, {"b", recording("b")}};
  Recorder recorder;
  const auto results = run_cases(cases, {.threads = 2}, recorder);
  ASSERT_EQ(results.size(), 2u);
  for (const CaseResult& result : results) {
    ASSERT_EQ(result.runs.size(), 2u) << result.name;
    EXPECT_EQ(result.runs[0].command, std::string(result.name) + " 1");
    EXPECT_EQ(result.runs[1].command, std::string(result.name) + " 2");
  }
  // The observer hears of each run before the case's end.
  for (std::string_view name : {"a", "b"}) {
    std::vector<std::string> seen;
    for (const Recorder::Event& event : recorder.events) {
      if (event.name == name || event.name.starts_with(std::string(name) + ":")) {
        seen.push_back(event.kind + " " + event.name);
      }
    }
    const std::string n(name);
    EXPECT_EQ(seen, (std::vector<std::string>{"started " + n, "run " + n + ": " + n + " 1",
                                              "held " + n + ": " + n + " lingering after 5000000ns",
                                              "run " + n + ": " + n + " 2", "finished " + n}));
  }
  // Outside a case, a record or a notice goes nowhere.
  EXPECT_FALSE(journal_open());
  note_output_held("nowhere", 1ms);
}

TEST(RunCases, NoCasesIsAnEmptyRun) {
  Recorder recorder;
  EXPECT_TRUE(run_cases({}, {.threads = 4}, recorder).empty());
  EXPECT_TRUE(recorder.events.empty());
}

TEST(RunCases, ACaseCutShortIsInterruptedAndNoCaseStartsOnceTheRunStops) {
  std::atomic<bool> stopped = false;
  const std::vector<Case> cases = {
      {"a", [] {}},
      {"b",
       [&] {
         stopped = true;
         throw platform::Interrupted();
       }},
      {"c", [] {}},
  };
  Recorder recorder;
  const std::vector<CaseResult> results =
      run_cases(cases, {.threads = 1, .stop_starting = [&] { return stopped.load(); }}, recorder);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].outcome, CaseOutcome::kPassed);
  EXPECT_EQ(results[1].name, "b");
  EXPECT_EQ(results[1].outcome, CaseOutcome::kInterrupted);
  EXPECT_EQ(results[1].message, "");
  EXPECT_EQ(recorder.names_of("started"), (std::vector<std::string>{"a", "b"}));
}

// As a tool run tells the case's thread that an interruption may still
// overtake its result (on Windows, where the console tells the tool and the
// suite at once); on POSIX no run ever does.
void leave_unsettled_for(std::chrono::nanoseconds time) {
  platform::thread_listener()->run_unsettled(std::chrono::steady_clock::now() + time);
}

TEST(RunCases, AHeldVerdictTakesAnInterruptionThatCameMeanwhileWhileTheNextCaseRuns) {
  // The first case's verdict would be held far past the test's end; the
  // next case, started meanwhile, brings the interruption, which ends the
  // hold at once and makes the first case interrupted.
  platform::InterruptWatch watch;
  const std::vector<Case> cases = {
      {"a", [] { leave_unsettled_for(kGiveUp); }},
      {"b",
       [&] {
         record_tool_run({.command = "b 1"});
         watch.interrupt(platform::Interruption::kOutputLost);
       }},
      {"c", [] {}},
  };
  Recorder recorder;
  const auto started = std::chrono::steady_clock::now();
  const std::vector<CaseResult> results = run_cases(
      cases, {.threads = 1, .stop_starting = [&] { return watch.interrupted(); }}, recorder);
  EXPECT_LT(std::chrono::steady_clock::now() - started, kGiveUp);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].outcome, CaseOutcome::kInterrupted);
  EXPECT_EQ(results[0].message, "");
  // Its own tool runs ended before the interruption: what it did stands.
  EXPECT_EQ(results[1].outcome, CaseOutcome::kPassed);
  // One case at a time: each case's news between its start and its end.
  EXPECT_EQ(recorder.events, (std::vector<Recorder::Event>{{"started", "a"},
                                                           {"finished", "a"},
                                                           {"started", "b"},
                                                           {"run", "b: b 1"},
                                                           {"finished", "b"}}));
}

TEST(RunCases, AVerdictHeldWithNoInterruptionStandsAndTheCasesStayInOrder) {
  for (std::size_t threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    platform::InterruptWatch watch;
    // Each case holds its verdict longer than the one after it, so the
    // verdicts are due in the reverse order of the starts.
    std::atomic<int> ran = 0;
    std::vector<int> ran_at_verdict;
    auto holding = [&](std::string name, std::chrono::milliseconds hold, bool fails) {
      return [&, name, hold, fails] {
        ++ran;
        record_tool_run({.command = name});
        leave_unsettled_for(hold);
        if (fails) throw CaseFailure("boom");
      };
    };
    const std::vector<Case> cases = {{"a", holding("a", 300ms, false)},
                                     {"b", holding("b", 200ms, true)},
                                     {"c", holding("c", 100ms, false)}};
    struct Verdicts : Recorder {
      std::atomic<int>* ran = nullptr;
      std::vector<int>* ran_at_verdict = nullptr;
      void case_finished(const CaseResult& result) override {
        Recorder::case_finished(result);
        ran_at_verdict->push_back(ran->load());
      }
    } recorder;
    recorder.ran = &ran;
    recorder.ran_at_verdict = &ran_at_verdict;
    const std::vector<CaseResult> results = run_cases(cases, {.threads = threads}, recorder);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].outcome, CaseOutcome::kPassed);
    EXPECT_EQ(results[1].outcome, CaseOutcome::kFailed);
    EXPECT_EQ(results[1].message, "boom");
    EXPECT_EQ(results[2].outcome, CaseOutcome::kPassed);
    if (threads == 1) {
      // The next case ran while the verdict before it was held, but a case
      // that failed held the start until its verdict was out.
      EXPECT_EQ(ran_at_verdict, (std::vector<int>{2, 2, 3}));
      std::vector<Recorder::Event> expected;
      for (const std::string name : {"a", "b", "c"}) {
        expected.push_back({"started", name});
        expected.push_back({"run", name + ": " + name});
        expected.push_back({"finished", name});
      }
      EXPECT_EQ(recorder.events, expected);
    } else {
      EXPECT_EQ(recorder.names_of("finished"), (std::vector<std::string>{"c", "b", "a"}));
    }
  }
}

TEST(RunCases, ACaseThatFailedHoldsTheStartsUntilItsVerdictIsOut) {
  // As --fail-fast stops the starts: on the failure the observer has heard.
  platform::InterruptWatch watch;
  bool failed = false;
  struct FailureSeen : Recorder {
    bool* failed = nullptr;
    void case_finished(const CaseResult& result) override {
      Recorder::case_finished(result);
      *failed |= result.outcome == CaseOutcome::kFailed;
    }
  } recorder;
  recorder.failed = &failed;
  std::atomic<bool> second_ran = false;
  const std::vector<Case> cases = {{"a",
                                    [] {
                                      leave_unsettled_for(100ms);
                                      throw CaseFailure("boom");
                                    }},
                                   {"b", [&] { second_ran = true; }}};
  const std::vector<CaseResult> results =
      run_cases(cases, {.threads = 1, .stop_starting = [&] { return failed; }}, recorder);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, CaseOutcome::kFailed);
  EXPECT_FALSE(second_ran);
}

}  // namespace
}  // namespace harness

namespace harness {
namespace {

// Each case offers a write and then ends as its name says; only the one
// that passed may write, and only once its verdict is in.
TEST(RunCases, OfferedWritesAreMadeOnlyForACaseThatPassedOnceItHasEnded) {
  std::mutex mutex;
  std::vector<std::string> written;
  // The cases whose bodies are over; the next case may run meanwhile.
  std::vector<std::string> ended;
  std::atomic<bool> ended_before_write = true;
  auto offering = [&](std::string name, std::function<void()> end) {
    return [&, name, end] {
      offer_write(
          {.path = name + ".exitcode", .change = "change of " + name + "\n", .write = [&, name] {
             std::lock_guard lock(mutex);
             // The case's thread is done with it by now.
             if (std::find(ended.begin(), ended.end(), name) == ended.end()) {
               ended_before_write = false;
             }
             written.push_back(name);
           }});
      show_beside_message("beside " + name + "\n");
      {
        std::lock_guard lock(mutex);
        ended.push_back(name);
      }
      end();
    };
  };
  const std::vector<Case> cases = {
      {"passed", offering("passed", [] {})},
      {"failed", offering("failed", [] { throw CaseFailure("no"); })},
      {"interrupted", offering("interrupted", [] { throw platform::Interrupted(); })},
      // A write that fails is named for the run to fail, but the case
      // stays passed.
      {"unwritable",
       [] {
         offer_write({.path = "unwritable.exitcode", .change = "", .write = [] {
                        throw std::runtime_error("cannot write unwritable");
                      }});
       }},
  };
  Recorder recorder;
  const std::vector<CaseResult> results = run_cases(cases, {.threads = 1}, recorder);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(written, std::vector<std::string>{"passed"});
  EXPECT_TRUE(ended_before_write);
  auto changes = [](const CaseResult& result) {
    std::vector<std::string> out;
    for (const OfferedWrite& offered : result.offered_writes)
      out.push_back(offered.path + (offered.written ? " written" : " not written"));
    return out;
  };
  EXPECT_EQ(changes(results[0]), std::vector<std::string>{"passed.exitcode written"});
  EXPECT_EQ(results[0].offered_writes[0].change, "change of passed\n");
  EXPECT_EQ(changes(results[1]), std::vector<std::string>{"failed.exitcode not written"});
  EXPECT_EQ(results[1].beside_message, "beside failed\n");
  EXPECT_EQ(results[2].outcome, CaseOutcome::kInterrupted);
  EXPECT_EQ(changes(results[2]), std::vector<std::string>{"interrupted.exitcode not written"});
  EXPECT_EQ(results[3].outcome, CaseOutcome::kPassed);
  EXPECT_EQ(changes(results[3]), std::vector<std::string>{"unwritable.exitcode not written"});
  EXPECT_EQ(results[3].write_errors, std::vector<std::string>{"cannot write unwritable"});
}

}  // namespace
}  // namespace harness
