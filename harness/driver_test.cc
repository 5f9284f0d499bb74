/*
 * Drives run_main end to end with in-memory streams and hook lambdas, and checks the text each
 * form writes, the exit status and which cases ran. Invocation turns its fields into a Context for
 * each call, records the names of the cases that ran under a mutex, and supplies passing and
 * failing cases. Tests that need hooks it lacks, such as stop_starting or a failing stream, build
 * a Context themselves. Custom stream buffers stand in for a watcher of the report, a full device
 * and one that fills up. mask_times and case_lines turn reports into values that can be compared.
 */
#include "harness/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "harness/case.h"
#include "harness/case_journal.h"
#include "harness/rerun_line.h"
#include "harness/run_modes.h"
#include "platform/thread_listener.h"

namespace harness {
namespace {

using namespace std::chrono_literals;

// Bounds every wait a case makes on another thread or on the report, so a broken expectation fails
// the test after ten seconds instead of hanging it.
constexpr auto kGiveUp = 10s;

// One call of run_main with its own streams and the cases it ran.
struct Invocation {
  // Becomes test_threads_env: nullopt leaves the variable unset, while an empty string is a set
  // but empty value, which the run rejects.
  std::optional<std::string> env;
  unsigned hardware_threads = 1;
  bool colour = false;
  std::ostringstream out;
  std::ostringstream err;
  std::vector<std::string> ran;
  std::mutex ran_mutex;
  // The Context's seed for --shuffle without --shuffle-seed; it is fixed so that no run depends on
  // real randomness.
  std::uint64_t random_seed = 7;
  // These hooks are passed through as they are, and stay empty unless a test sets them.
  std::function<void(const std::string&, const std::function<void(std::ostream&)>&)> replace_file;
  std::function<void(const std::string&)> check_report_path;
  std::function<bool(const std::filesystem::path&)> remove_again;
  std::string program;
  SuiteDetails suite;

  // The report files the run writes, in `into`, the last one written.
  void write_files_into(std::string& into) {
    // into is captured by reference and must outlive the run; each write overwrites it, so it
    // holds the last report.
    replace_file = [&into](const std::string&, const std::function<void(std::ostream&)>& write) {
      std::ostringstream bytes;
      write(bytes);
      into = bytes.str();
    };
  }

  // The Context refers to this Invocation's streams, so reading out and err afterwards shows
  // everything the run wrote.
  int operator()(std::vector<std::string_view> args, std::vector<Case> cases) {
    Context context{.test_threads_env = env,
                    .hardware_threads = hardware_threads,
                    .colour = colour,
                    .out = out,
                    .err = err,
                    .random_seed = random_seed,
                    .hostname = "buildhost",
                    .replace_file = replace_file,
                    .check_report_path = check_report_path,
                    .remove_again = remove_again,
                    .program = program,
                    .suite = suite};
    return run_main(cases, args, context);
  }

  // name is kept as a string_view inside the lambda, so the caller's characters must outlive the
  // run; the tests pass literals.
  Case passing(std::string_view name) {
    return {name, [this, name] { record(name); }};
  }
  // Records the run before throwing, so a failing case still appears in ran; message is copied
  // into the lambda and becomes the failure text.
  Case failing(std::string_view name, std::string message) {
    return {name, [this, name, message] {
              record(name);
              throw CaseFailure(message);
            }};
  }
  // Three cases in this order. The filters in the tests count against them: golden selects two,
  // add selects one, and edge_empty is the only failure, with "boom".
  std::vector<Case> registry() {
    return {passing("golden_add"), passing("golden_remove"), failing("edge_empty", "boom")};
  }

 private:
  // ran_mutex is needed because cases may run on several runner threads.
  void record(std::string_view name) {
    std::lock_guard lock(ran_mutex);
    ran.emplace_back(name);
  }
};

TEST(RunMain, ListPrintsSelectedNamesAndRunsNothing) {
  Invocation run;
  // golden keeps golden_add and golden_remove, then --skip=remove drops golden_remove, leaving one
  // test and the count line. Terse lists every name with no count line. --ignored lists nothing,
  // since no case here is marked ignored.
  EXPECT_EQ(run({"--list", "golden", "--skip=remove"}, run.registry()), 0);
  EXPECT_EQ(run.out.str(), "golden_add: test\n\n1 test, 0 benchmarks\n");
  EXPECT_EQ(run.err.str(), "");
  EXPECT_TRUE(run.ran.empty());

  Invocation terse;
  EXPECT_EQ(terse({"--list", "--format", "terse"}, terse.registry()), 0);
  EXPECT_EQ(terse.out.str(), "golden_add: test\ngolden_remove: test\nedge_empty: test\n");
  Invocation none;
  EXPECT_EQ(none({"--list", "--ignored"}, none.registry()), 0);
  EXPECT_EQ(none.out.str(), "\n0 tests, 0 benchmarks\n");

  // libtest's discovery events, for the selected cases.
  Invocation json;
  // The JSON listing follows libtest's discovery events: --skip=add drops golden_add, so two cases
  // are discovered and the totals say 2.
  EXPECT_EQ(
      json({"-Z", "unstable-options", "--list", "--format=json", "--skip=add"}, json.registry()),
      0);
  EXPECT_EQ(
      json.out.str(),
      R"({"type":"suite","event":"discovery"})"
      "\n"
      R"({"type":"test","event":"discovered","name":"golden_remove","ignore":false,"ignore_message":""})"
      "\n"
      R"({"type":"test","event":"discovered","name":"edge_empty","ignore":false,"ignore_message":""})"
      "\n"
      R"({"type":"suite","event":"completed","tests":2,"benchmarks":0,"total":2,"ignored":0})"
      "\n");
  EXPECT_TRUE(json.ran.empty());
}

TEST(RunMain, IgnoredSelectsNoCaseAndIncludeIgnoredAll) {
  Invocation ignored;
  // No case here is marked ignored, so --ignored runs none and all three count as filtered out.
  // --include-ignored adds nothing, and golden runs two.
  EXPECT_EQ(ignored({"--ignored"}, ignored.registry()), 0);
  EXPECT_TRUE(ignored.ran.empty());
  EXPECT_NE(ignored.out.str().find("0 passed; 0 failed; 0 ignored; 0 measured; 3 filtered out;"),
            std::string::npos)
      << ignored.out.str();
  Invocation included;
  EXPECT_EQ(included({"--include-ignored", "golden"}, included.registry()), 0);
  EXPECT_EQ(included.ran.size(), 2u);
}

TEST(RunMain, HelpPrintsUsageAndRunsNothing) {
  for (const char* flag : {"-h", "--help"}) {
    Invocation run;
    // The thread variable holds a value a run would reject, yet help succeeds with nothing on err.
    run.env = "not a number";
    EXPECT_EQ(run({flag}, run.registry()), 0);
    EXPECT_TRUE(run.out.str().starts_with("Usage: golden_kiv [OPTIONS] [FILTER...]\n"));
    EXPECT_EQ(run.err.str(), "");
    EXPECT_TRUE(run.ran.empty());
  }
}

TEST(RunMain, RejectedLineGetsOneErrorLineAndRunsNothing) {
  struct Row {
    std::vector<std::string_view> args;
    std::optional<std::string> env;
    const char* error;
  };
  // Each row is refused with exactly one line on err and nothing on out. The rows are zero
  // threads, an unknown option, and an empty GOLDEN_KIV_TEST_THREADS beside an otherwise valid
  // line.
  const Row rows[] = {
      {{"--test-threads", "0"},
       std::nullopt,
       "error: invalid value '0' for --test-threads: expected a whole number of at least 1; see "
       "--help\n"},
      {{"--frobnicate"}, std::nullopt, "error: unrecognized option '--frobnicate'; see --help\n"},
      {{"golden"},
       "",
       "error: invalid value '' in GOLDEN_KIV_TEST_THREADS: expected a whole number of at least "
       "1; see --help\n"},
  };
  for (const Row& row : rows) {
    Invocation run;
    run.env = row.env;
    EXPECT_EQ(run(row.args, run.registry()), kFailureStatus);
    EXPECT_EQ(run.err.str(), row.error);
    EXPECT_EQ(run.out.str(), "");
    EXPECT_TRUE(run.ran.empty());
  }
}

TEST(RunMain, ExitStatusFollowsTheSelectedCases) {
  struct Row {
    std::vector<std::string_view> args;
    int status;
    const char* summary;
    const char* err = "";
  };
  // golden passes with edge_empty filtered out. No filter runs all three, and edge_empty's failure
  // gives kFailureStatus.
  const Row rows[] = {
      {{"golden"},
       0,
       "test result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 1 filtered out;"},
      {{},
       kFailureStatus,
       "test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out;"},
      // A filter that selects nothing passes, with a word on the likely typo.
      {{"--exact", "edge"},
       0,
       "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 3 filtered out;",
       "warning: no case is named 'edge'; did you mean edge_empty?\n"},
  };
  for (const Row& row : rows) {
    Invocation run;
    EXPECT_EQ(run(row.args, run.registry()), row.status);
    EXPECT_NE(run.out.str().find(row.summary), std::string::npos) << run.out.str();
    EXPECT_EQ(run.err.str(), row.err);
  }
}

// Replaces each measured time, like "12.34s", by "#s", so that a report can
// be compared whole.
std::string mask_times(const std::string& text) {
  // Scans left to right. At each position it measures a run of digits, then a run of digits
  // starting one character past that, and decides what to emit.
  std::string masked;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t digits = i;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
      ++digits;
    }
    // decimals starts one past the digit run, where a '.' would be, and counts the digits after
    // it.
    std::size_t decimals = digits + 1;
    while (decimals < text.size() && std::isdigit(static_cast<unsigned char>(text[decimals]))) {
      ++decimals;
    }
    // A time needs a digit before the '.', at least two digits after it and an 's' right after
    // those. In "12.34s", digits is 2 and decimals is 5, so it becomes "#s". "0.05 seconds" and
    // "1.5s" are left as they are.
    bool is_time = digits > i && digits < text.size() && text[digits] == '.' &&
                   decimals > digits + 2 && decimals < text.size() && text[decimals] == 's';
    if (is_time) {
      masked += "#s";
      i = decimals + 1;
    } else if (digits > i) {
      // A digit run that is not a time is copied whole, and the scan resumes after it.
      masked.append(text, i, digits - i);
      i = digits;
    } else {
      // Any other character is copied as it is.
      masked += text[i++];
    }
  }
  return masked;
}

TEST(RunMain, ReportsEachCaseAndTheTimesWhenAsked) {
  // One thread runs the registry in its order, so the whole report can be compared once the times
  // are masked. --report-time adds " <#s>" after each status, and the summary's time is masked
  // either way.
  for (bool report_time : {false, true}) {
    Invocation run;
    std::vector<std::string_view> args = {"--test-threads=1"};
    if (report_time) args.push_back("--report-time");
    run(args, run.registry());
    EXPECT_EQ(run.ran, (std::vector<std::string>{"golden_add", "golden_remove", "edge_empty"}));
    const std::string time = report_time ? " <#s>" : "";
    EXPECT_EQ(mask_times(run.out.str()),
              "\nrunning 3 tests\n"
              "test golden_add ... ok" +
                  time +
                  "\n"
                  "test golden_remove ... ok" +
                  time +
                  "\n"
                  "test edge_empty ... FAILED" +
                  time +
                  "\n"
                  "\nfailures:\n\n---- edge_empty stdout ----\n\nboom\n\n\nfailures:\n    "
                  "edge_empty\n\n"
                  "test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 0 filtered "
                  "out; finished in #s\n\n");
  }
}

TEST(RunMain, FailFastStartsNoCaseAfterAFailureAndNamesTheRest) {
  Invocation run;
  std::vector<Case> cases = {run.passing("a"), run.failing("b", "boom"), run.passing("c"),
                             run.passing("d")};
  // With one thread, b's failure keeps c and d from starting. They are named as not run and
  // counted among the ignored, 2, beside 1 passed and 1 failed.
  EXPECT_EQ(run({"--fail-fast", "--test-threads=1"}, cases), kFailureStatus);
  EXPECT_EQ(run.ran, (std::vector<std::string>{"a", "b"}));
  EXPECT_NE(run.out.str().find("\nnot run (--fail-fast stopped the run after a failure):\n"
                               "    c\n    d\n"),
            std::string::npos)
      << run.out.str();
  EXPECT_NE(mask_times(run.out.str())
                .find("1 passed; 1 failed; 2 ignored; 0 measured; 0 filtered out; "
                      "finished in #s\n2 not run\n"),
            std::string::npos)
      << run.out.str();
}

TEST(RunMain, AnInterruptedRunAccountsForEverySelectedCase) {
  Invocation run;
  bool stop = false;
  // a sets the flag that stop_starting returns, so b and c never start. Each is reported as
  // started, then ignored with the interruption message, and the totals count them as ignored and
  // not run, with 0 interrupted. The JUnit file, written once, counts all three with two skipped.
  std::vector<Case> cases = {{"a", [&stop] { stop = true; }}, run.passing("b"), run.passing("c")};
  std::vector<std::pair<std::string, std::string>> written;
  Context context{
      .out = run.out,
      .err = run.err,
      .replace_file =
          [&](const std::string& path, const std::function<void(std::ostream&)>& write) {
            std::ostringstream bytes;
            write(bytes);
            written.emplace_back(path, bytes.str());
          },
      .stop_starting = [&stop] { return stop; }};
  std::vector<std::string_view> args = {"--test-threads=1", "--format=json", "--junit=r.xml"};
  EXPECT_EQ(run_main(cases, args, context), kFailureStatus);
  const std::string json = run.out.str();
  EXPECT_NE(
      json.find(
          R"({"type":"test","event":"started","name":"b"})"
          "\n"
          R"({"type":"test","name":"b","event":"ignored","message":"not run: the run was interrupted"})"),
      std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("passed":1,"failed":0,"ignored":2,"measured":0,"filtered_out":0,)"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("interrupted":0,"not_run":2})"), std::string::npos) << json;
  ASSERT_EQ(written.size(), 1u);
  EXPECT_NE(written[0].second.find("tests=\"3\" failures=\"0\" errors=\"0\" skipped=\"2\""),
            std::string::npos)
      << written[0].second;
}

TEST(RunMain, ColourFollowsTheContextUnlessTheOptionSays) {
  struct Row {
    bool context;
    std::vector<std::string_view> args;
    bool colour;
  };
  // Without --color the context's colour decides, and auto follows it too; never and always
  // override it. Both ok and FAILED are checked, because the registry yields both.
  const Row rows[] = {
      {false, {}, false},
      {true, {}, true},
      {true, {"--color=auto"}, true},
      {true, {"--color", "never"}, false},
      {false, {"--color", "always"}, true},
  };
  for (const Row& row : rows) {
    Invocation run;
    run.colour = row.context;
    run(row.args, run.registry());
    EXPECT_EQ(run.out.str().find("\x1b[32mok\x1b[0m") != std::string::npos, row.colour);
    EXPECT_EQ(run.out.str().find("\x1b[31mFAILED\x1b[0m") != std::string::npos, row.colour);
  }
}

// Two cases that each wait for the other: they pass only when the thread
// count that reaches the runner lets both run at once.
std::vector<Case> pair_meeting(std::atomic<int>& arrived) {
  // Each case adds itself, then spins until both have arrived. Run alone, it meets no partner and
  // fails with "ran alone" once kGiveUp has passed.
  auto meet = [&arrived] {
    ++arrived;
    auto deadline = std::chrono::steady_clock::now() + kGiveUp;
    while (arrived.load() < 2) {
      if (std::chrono::steady_clock::now() > deadline) throw CaseFailure("ran alone");
      std::this_thread::yield();
    }
  };
  return {{"left", meet}, {"right", meet}};
}

TEST(RunMain, ThreadCountComesFromTheOptionTheEnvironmentOrTheHardware) {
  struct Row {
    std::vector<std::string_view> args;
    std::optional<std::string> env;
    unsigned hardware;
  };
  // Each row reaches two threads from a different source. The option's 2 wins over a variable of
  // 1, the variable's 2 wins over one hardware thread, and two hardware threads are used when
  // neither is given.
  const Row rows[] = {
      {{"--test-threads", "2"}, "1", 1},
      {{}, "2", 1},
      {{}, std::nullopt, 2},
  };
  for (const Row& row : rows) {
    std::atomic<int> arrived = 0;
    Invocation run;
    run.env = row.env;
    run.hardware_threads = row.hardware;
    EXPECT_EQ(run(row.args, pair_meeting(arrived)), 0) << run.out.str();
  }
}

// Fulfils a promise once the report has named a slow case, which a case can
// wait on. The report is written on the coordinating thread only.
struct NoticeWatcher : std::stringbuf {
  std::promise<void> seen;
  // Makes set_value happen at most once, since a second set_value on a promise throws.
  bool fulfilled = false;
  // Checks on each flush, so the notice is seen as soon as the report flushes it.
  int sync() override {
    if (!fulfilled && str().find(" has been running for over ") != std::string::npos) {
      fulfilled = true;
      seen.set_value();
    }
    return std::stringbuf::sync();
  }
};

TEST(RunMain, SlowNoticeUsesTheContextThreshold) {
  NoticeWatcher watcher;
  std::future<void> seen = watcher.seen.get_future();
  std::ostream out(&watcher);
  std::ostringstream err;
  // The case blocks until the report names it as slow, so it passes only if the notice is written
  // and flushed while it runs. A threshold of 50ms prints as 0.05 seconds.
  std::vector<Case> cases = {{"stuck", [&seen] {
                                if (seen.wait_for(kGiveUp) != std::future_status::ready) {
                                  throw CaseFailure("no notice");
                                }
                              }}};
  Context context{.test_threads_env = std::nullopt,
                  .hardware_threads = 2,
                  .colour = false,
                  .slow_threshold = 50ms,
                  .out = out,
                  .err = err,
                  .random_seed = 0,
                  .hostname = "",
                  .replace_file = nullptr};
  std::vector<std::string_view> args;
  EXPECT_EQ(run_main(cases, args, context), 0);
  EXPECT_NE(watcher.str().find("\ntest stuck has been running for over 0.05 seconds\n"),
            std::string::npos)
      << watcher.str();
}

// A stream whose writes all fail, as on a full device or a closed descriptor.
struct FullDevice : std::streambuf {
  // Every write fails, so the stream's error state is set on the first character. The run must
  // notice this after help, a list, a text report and a JSON report alike.
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(RunMain, OutputThatCannotBeWrittenIsAFailure) {
  const std::vector<std::vector<std::string_view>> lines = {
      {"--help"}, {"--list"}, {"golden"}, {"golden", "--format=json"}};
  for (const auto& args : lines) {
    FullDevice device;
    std::ostream out(&device);
    std::ostringstream err;
    Invocation run;
    Context context{.test_threads_env = std::nullopt,
                    .hardware_threads = 1,
                    .colour = false,
                    .out = out,
                    .err = err,
                    .random_seed = 0,
                    .hostname = "",
                    .replace_file = nullptr};
    std::vector<Case> cases = run.registry();
    EXPECT_EQ(run_main(cases, args, context), kFailureStatus) << args[0];
    EXPECT_TRUE(err.str().starts_with("error: could not write the ")) << err.str();
    EXPECT_TRUE(err.str().ends_with(" to standard output\n")) << err.str();
  }
}

// A stream that takes `room` bytes and fails every write after them.
struct FillingDevice : std::streambuf {
  explicit FillingDevice(std::size_t room) : room(room) {}
  // No put area is ever given, so each character reaches overflow one at a time, and room counts
  // them down.
  int overflow(int c) override {
    // Returning eof, for an exhausted room or for an eof argument, is what tells the stream the
    // write failed.
    if (room == 0 || c == traits_type::eof()) return traits_type::eof();
    --room;
    return c;
  }
  std::size_t room;
};

TEST(RunMain, AReportThatStopsBeingWrittenCutsTheRunShortOnce) {
  // With one thread the cases after the first failed line never start; with
  // three they have all started, and each of their lines fails in turn.
  // Without room for the first line, no case starts.
  const std::size_t first_line = std::string_view("\nrunning 3 tests\n").size();
  struct Row {
    std::size_t room;
    std::string_view threads;
    std::vector<std::string> ran;
  };
  const Row rows[] = {{first_line, "--test-threads=1", {"a"}},
                      {first_line, "--test-threads=3", {"a", "b", "c"}},
                      {0, "--test-threads=3", {}}};
  for (const Row& row : rows) {
    FillingDevice device(row.room);
    std::ostream out(&device);
    std::ostringstream err;
    Invocation run;
    int lost = 0;
    // stop_starting answers from the count that output_lost raises, so the cut the run asks for is
    // seen before any further case starts.
    Context context{.test_threads_env = std::nullopt,
                    .out = out,
                    .err = err,
                    .hostname = "",
                    .replace_file = nullptr,
                    .stop_starting = [&] { return lost > 0; },
                    .output_lost = [&] { ++lost; }};
    std::vector<Case> cases = {run.passing("a"), run.passing("b"), run.passing("c")};
    std::vector<std::string_view> args = {row.threads};
    EXPECT_EQ(run_main(cases, args, context), kFailureStatus);
    // A second call would end the grace period of the first at once.
    EXPECT_EQ(lost, 1) << row.threads;
    std::vector<std::string> ran = run.ran;
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, row.ran) << row.threads;
    // Exactly one error line, however many case lines failed.
    EXPECT_EQ(err.str(), "error: could not write the report to standard output\n");
  }
}

// Takes the name out of each "test NAME ... RESULT" line, in report order; the summary line has no
// " ... " and is skipped.
std::vector<std::string> case_lines(const std::string& report) {
  std::vector<std::string> names;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("test ") && line.find(" ... ") != std::string::npos) {
      names.push_back(line.substr(5, line.find(" ... ") - 5));
    }
  }
  return names;
}

TEST(RunMain, ShuffleStartsCasesInTheSeedsOrderAndSaysTheSeed) {
  std::vector<Case> cases;
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
  for (const std::string& name : names)
    cases.push_back({name, [] {}});

  // A plain run keeps registry order. Seed 42 gives a fixed order, and --shuffle with the
  // context's seed of 42 gives that same order and prints the seed. A list ignores the seed
  // entirely.
  Invocation plain;
  plain({"--test-threads=1"}, cases);
  EXPECT_EQ(case_lines(plain.out.str()), names);
  EXPECT_TRUE(plain.out.str().starts_with("\nrunning 9 tests\n"));

  Invocation seeded;
  seeded({"--test-threads=1", "--shuffle-seed=42"}, cases);
  EXPECT_TRUE(seeded.out.str().starts_with("\nrunning 9 tests (shuffle seed: 42)\n"))
      << seeded.out.str();
  EXPECT_EQ(case_lines(seeded.out.str()),
            (std::vector<std::string>{"h", "e", "i", "c", "f", "g", "a", "d", "b"}));

  // Without a seed of its own, --shuffle takes the context's and prints it.
  Invocation shuffled;
  shuffled.random_seed = 42;
  shuffled({"--test-threads=1", "--shuffle"}, cases);
  EXPECT_TRUE(shuffled.out.str().starts_with("\nrunning 9 tests (shuffle seed: 42)\n"));
  EXPECT_EQ(case_lines(shuffled.out.str()), case_lines(seeded.out.str()));

  Invocation listed;
  listed({"--list", "--shuffle-seed=42"}, cases);
  EXPECT_EQ(listed.out.str(),
            "a: test\nb: test\nc: test\nd: test\ne: test\nf: test\ng: test\nh: test\ni: "
            "test\n\n9 tests, 0 benchmarks\n");
}

TEST(RunMain, JunitReportIsHandedOverWhole) {
  Invocation run;
  std::vector<std::pair<std::string, std::string>> written;
  // replace_file is called once, with the whole document rather than pieces. edge_empty's failure
  // appears as a failure element with its message, and the hostname comes from the Invocation's
  // Context.
  run.replace_file = [&](const std::string& path, const std::function<void(std::ostream&)>& write) {
    std::ostringstream bytes;
    write(bytes);
    written.emplace_back(path, bytes.str());
  };
  EXPECT_EQ(run({"--junit", "out/report.xml", "--test-threads=1"}, run.registry()), kFailureStatus);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].first, "out/report.xml");
  const std::string& xml = written[0].second;
  EXPECT_NE(xml.find("tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"0\""), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("hostname=\"buildhost\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<failure type=\"failure\" message=\"boom\">boom</failure>"),
            std::string::npos)
      << xml;
  // The console report is written as well.
  EXPECT_NE(run.out.str().find("test result: FAILED."), std::string::npos);
}

TEST(RunMain, JunitPropertiesIdentifyTheRunAndTheSuiteCanBeNamed) {
  std::vector<std::pair<std::string, std::string>> written;
  std::ostringstream out;
  std::ostringstream err;
  // The properties list the context's run_properties first, then this line's filter, skip, exact
  // and shuffle seed. --suite-name names both the testsuite and each testcase's classname.
  Context context{
      .out = out,
      .err = err,
      .replace_file =
          [&](const std::string& path, const std::function<void(std::ostream&)>& write) {
            std::ostringstream bytes;
            write(bytes);
            written.emplace_back(path, bytes.str());
          },
      .run_properties = {{"tool", "/opt/kiv"}}};
  std::vector<Case> cases = {{"golden_a", [] {}}, {"golden_b", [] {}}};
  std::vector<std::string_view> args = {"--junit=r.xml",   "--suite-name", "kiv-windows",
                                        "--exact",         "golden_a",     "--skip=x",
                                        "--shuffle-seed=3"};
  EXPECT_EQ(run_main(cases, args, context), 0);
  ASSERT_EQ(written.size(), 1u);
  const std::string& xml = written[0].second;
  EXPECT_NE(xml.find("<testsuite name=\"kiv-windows\" "), std::string::npos) << xml;
  EXPECT_NE(xml.find("<testcase name=\"golden_a\" classname=\"kiv-windows\" "), std::string::npos);
  EXPECT_NE(xml.find("  <properties>\n"
                     "    <property name=\"tool\" value=\"/opt/kiv\"/>\n"
                     "    <property name=\"filter\" value=\"golden_a\"/>\n"
                     "    <property name=\"skip\" value=\"x\"/>\n"
                     "    <property name=\"exact\" value=\"true\"/>\n"
                     "    <property name=\"shuffle_seed\" value=\"3\"/>\n"
                     "  </properties>\n"),
            std::string::npos)
      << xml;
}

TEST(RunMain, JunitFormatWritesTheDocumentAloneOnStandardOutput) {
  Invocation run;
  // The document stands alone: no console summary is mixed into standard output.
  EXPECT_EQ(run({"--format", "junit", "golden"}, run.registry()), 0);
  EXPECT_TRUE(run.out.str().starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite "))
      << run.out.str();
  EXPECT_TRUE(run.out.str().ends_with("</testsuite>\n"));
  EXPECT_EQ(run.out.str().find("test result"), std::string::npos);
}

TEST(RunMain, EveryReportOfTheRunHearsEachEvent) {
  // The console report beside the file: the records it shows live reach it
  // while the file still gets the whole document.
  Invocation run;
  std::string xml;
  run.write_files_into(xml);
  // A record_tool_run inside the case shows live under --nocapture. It also ends up in the JUnit
  // failure body after the message, so both reports got the same record.
  const std::vector<Case> cases = {{"golden_run", [] {
                                      record_tool_run({.command = "kiv live"});
                                      throw CaseFailure("boom");
                                    }}};
  EXPECT_EQ(run({"--nocapture", "--junit=r.xml"}, cases), kFailureStatus);
  EXPECT_NE(run.out.str().find("== golden_run: tool run 1 ==\ncommand: kiv live\n"),
            std::string::npos)
      << run.out.str();
  EXPECT_NE(xml.find("<failure type=\"failure\" message=\"boom\">boom\n\n"
                     "== golden_run: tool run 1 ==\ncommand: kiv live\n"),
            std::string::npos)
      << xml;

  // The same document on standard output and in the file.
  Invocation twice;
  std::string file;
  twice.write_files_into(file);
  // With both options, the file and standard output get the same document byte for byte.
  EXPECT_EQ(twice({"--format=junit", "--junit=r.xml"}, twice.registry()), kFailureStatus);
  EXPECT_TRUE(twice.out.str().starts_with("<?xml ")) << twice.out.str();
  EXPECT_EQ(file, twice.out.str());
}

TEST(RunMain, JunitReportThatCannotBeWrittenFailsAPassingRun) {
  Invocation run;
  // replace_file throws, so the run fails even though its cases passed. The exception's what()
  // follows the error prefix, and the console report is already complete.
  run.replace_file = [](const std::string&, const std::function<void(std::ostream&)>&) {
    throw std::runtime_error("disk full: out.xml");
  };
  EXPECT_EQ(run({"--junit=out.xml", "golden"}, run.registry()), kFailureStatus);
  EXPECT_EQ(run.err.str(), "error: could not write the JUnit report: disk full: out.xml\n");
  EXPECT_NE(run.out.str().find("test result: ok."), std::string::npos);
}

TEST(RunMain, JunitPathThatCannotTakeAReportIsRefusedBeforeAnyCaseRuns) {
  Invocation run;
  bool written = false;
  run.replace_file = [&](const std::string&, const std::function<void(std::ostream&)>&) {
    written = true;
  };
  // check_report_path throws before the run starts: nothing is printed on out, no case runs and
  // replace_file is never reached.
  run.check_report_path = [](const std::string& path) {
    throw std::runtime_error("Is a directory: " + path);
  };
  EXPECT_EQ(run({"--junit", "reports", "golden"}, run.registry()), kFailureStatus);
  EXPECT_EQ(run.err.str(), "error: cannot write the JUnit report: Is a directory: reports\n");
  EXPECT_TRUE(run.ran.empty());
  EXPECT_EQ(run.out.str(), "");
  EXPECT_FALSE(written);
}

TEST(RunMain, AHomeThatStaysIsNamedOnStandardErrorAndInEveryReport) {
  Invocation run;
  std::string xml;
  run.write_files_into(xml);
  // remove_again returns false, so the home stays and is reported on err, in the JSON stream and
  // in the JUnit file, yet the run still exits 0.
  run.remove_again = [](const std::filesystem::path&) { return false; };
  const std::vector<Case> cases = {
      {"golden_held", [] { platform::thread_listener()->removal_failed("/tmp/.tmpAb12Cd"); }}};
  EXPECT_EQ(run({"--format=json", "--junit=r.xml"}, cases), 0);
  EXPECT_EQ(run.err.str(),
            "warning: the home of golden_held could not be removed: '/tmp/.tmpAb12Cd'\n");
  EXPECT_NE(
      run.out.str().find(R"(,"leftover_homes":[{"name":"golden_held","path":"/tmp/.tmpAb12Cd"}]})"
                         "\n"),
      std::string::npos)
      << run.out.str();
  EXPECT_NE(xml.find("<system-err>golden_held: home not removed: /tmp/.tmpAb12Cd\n</system-err>"),
            std::string::npos)
      << xml;
}

TEST(RunMain, JsonFormatReplacesTheConsoleReport) {
  Invocation run;
  // add selects golden_add alone, so the JSON stream has four lines: suite start, test start, test
  // result, and suite result with 2 filtered out.
  EXPECT_EQ(run({"--format", "json", "--test-threads=1", "add"}, run.registry()), 0);
  std::istringstream lines(run.out.str());
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);)
    all.push_back(line);
  ASSERT_EQ(all.size(), 4u) << run.out.str();
  EXPECT_EQ(all[0], R"({"type":"suite","event":"started","test_count":1})");
  EXPECT_EQ(all[1], R"({"type":"test","event":"started","name":"golden_add"})");
  EXPECT_TRUE(
      all[2].starts_with(R"({"type":"test","name":"golden_add","event":"ok","exec_time":0.)"))
      << all[2];
  EXPECT_TRUE(all[3].starts_with(
      R"({"type":"suite","event":"ok","passed":1,"failed":0,"ignored":0,"measured":0,"filtered_out":2,"exec_time":)"))
      << all[3];
  EXPECT_TRUE(all[3].ends_with(R"(,"interrupted":0,"not_run":0})")) << all[3];
}

// The run's modes are fixed before the first case starts, the same for
// every case whichever thread runs it, and cleared once the run is over.
TEST(RunMain, TheRunsModesAreSetForEveryCaseAndClearedAfterTheRun) {
  struct Row {
    std::vector<std::string_view> args;
    RunModes expected;
  };
  const std::vector<Row> rows = {
      {{}, {}},
      {{"--bless", "--keep-failed-homes"}, {.bless = true, .keep_failed_homes = true}},
      {{"--dump=out"}, {.dump_dir = std::filesystem::path("prepared") / "out"}},
  };
  for (const Row& row : rows) {
    Invocation run;
    // The suite hook puts "prepared" in front of the dump directory, so --dump=out yields
    // prepared/out as the mode. Two threads let cases read the modes from different threads.
    run.suite.prepare_dump_dir = [](const std::string& dir) {
      return std::filesystem::path("prepared") / dir;
    };
    std::mutex mutex;
    std::vector<RunModes> seen;
    auto seeing = [&](std::string_view name) {
      return Case{name, [&] {
                    const RunModes& modes = run_modes();
                    std::lock_guard lock(mutex);
                    seen.push_back(modes);
                  }};
    };
    std::vector<std::string_view> args = row.args;
    args.push_back("--test-threads=2");
    EXPECT_EQ(run(args, {seeing("a"), seeing("b"), seeing("c")}), 0) << run.err.str();
    ASSERT_EQ(seen.size(), 3u);
    for (const RunModes& modes : seen) {
      EXPECT_EQ(modes.bless, row.expected.bless);
      EXPECT_EQ(modes.dump_dir, row.expected.dump_dir);
      EXPECT_EQ(modes.keep_failed_homes, row.expected.keep_failed_homes);
    }
    EXPECT_FALSE(run_modes().bless);
    EXPECT_FALSE(run_modes().dump_dir);
    EXPECT_FALSE(run_modes().keep_failed_homes);
  }
  // A test's own modes are those of any code it calls, and go with their
  // scope.
  {
    // A scope sets the modes for as long as it lives, and they are restored when it ends.
    const RunModesScope scope({.bless = true});
    EXPECT_TRUE(run_modes().bless);
  }
  EXPECT_FALSE(run_modes().bless);
}

// The suite's closing words are asked for once, with the run's modes and
// results, and each formatter puts them where its form allows: the text
// report around its summary, the JUnit document on standard output after it
// on standard error, the JUnit file nowhere but beside its document.
TEST(RunMain, TheSuitesClosingWordsStandAroundTheSummaryOfEachTextForm) {
  auto prepare = [](Invocation& run, std::vector<std::string>& asked) {
    run.program = "./s";
    // asked records each call with the bless mode and the number of results, so a test can check
    // that the words were asked for once.
    run.suite.closing_words = [&asked](const RunModes& modes, std::span<const CaseResult> results) {
      asked.push_back(std::string(modes.bless ? "bless " : "") + std::to_string(results.size()) +
                      " results");
      return ClosingWords{.before_summary = "\nbefore\n", .after_summary = {"after"}};
    };
  };
  // The re-run line as the platform's shell quotes it.
  const std::vector<CaseResult> failed = {{"edge_empty", CaseOutcome::kFailed}};
  const std::string after =
      "after\n" + std::string(kRerunIntro) + rerun_line("./s", {}, failed) + "\n";

  Invocation pretty;
  std::vector<std::string> asked;
  prepare(pretty, asked);
  EXPECT_EQ(pretty({"--bless", "--test-threads=1"}, pretty.registry()), kFailureStatus);
  EXPECT_EQ(asked, std::vector<std::string>{"bless 3 results"});
  const std::string text = pretty.out.str();
  // before_summary comes between the list of failures and the summary line.
  EXPECT_NE(text.find("    edge_empty\n\nbefore\n\ntest result: FAILED."), std::string::npos)
      << text;
  // The summary ends in its time, and a blank line.
  EXPECT_TRUE(text.ends_with("s\n\n" + after)) << text;
  EXPECT_EQ(pretty.err.str(), "");

  Invocation junit;
  std::string file;
  junit.write_files_into(file);
  asked.clear();
  prepare(junit, asked);
  EXPECT_EQ(junit({"--format=junit", "--junit=r.xml"}, junit.registry()), kFailureStatus);
  EXPECT_EQ(asked, std::vector<std::string>{"3 results"});
  EXPECT_TRUE(junit.out.str().ends_with("</testsuite>\n")) << junit.out.str();
  EXPECT_EQ(file, junit.out.str());
  // With the document on out, before and after go to err, and the file equals out, so the file
  // gets neither.
  EXPECT_EQ(junit.err.str(), "\nbefore\n" + after);
}

// The suite's warnings go to standard error in every form, each escaped on
// a line of its own, before the report ends.
TEST(RunMain, TheSuitesWarningsGoToStandardErrorInEveryForm) {
  // Each form gets the same warnings. The escape character in the first one is written as \x1b, so
  // err stays plain text, and none of the warnings reaches out.
  for (const std::string_view format : {"--format=pretty", "--format=json", "--format=junit"}) {
    SCOPED_TRACE(format);
    Invocation run;
    run.suite.closing_words = [](const RunModes&, std::span<const CaseResult>) {
      return ClosingWords{.warnings = {"dir holds x\x1b", "second"}};
    };
    EXPECT_EQ(run({"-Z", "unstable-options", format, "--exact", "golden_add"}, run.registry()), 0);
    EXPECT_TRUE(run.err.str().starts_with("warning: dir holds x\\x1b\nwarning: second\n"))
        << run.err.str();
    EXPECT_EQ(run.out.str().find("warning:"), std::string::npos) << run.out.str();
  }
}

}  // namespace
}  // namespace harness
