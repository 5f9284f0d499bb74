/*
 * Turns the arguments after the program name into Options. parse_options sends each argument that
 * starts with '-', other than a lone "-" and the "--" terminator, to take_option, which finds it
 * in kOptionRules and runs that rule's flag or valued handler on a shared ParseState; every other
 * argument becomes a filter pattern. Only after every argument is read does settle_contradictions
 * refuse clashing options and fold --quiet into the format, and only then does thread_count choose
 * the thread count. So the order of the options never changes the result of those checks. Every
 * fault is thrown as UsageError.
 */
#include "harness/options.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/digits.h"
#include "harness/escape.h"

namespace harness {

namespace {

constexpr std::string_view kThreadsVariable = "GOLDEN_KIV_TEST_THREADS";
// Shared by --test-threads and the environment variable, so both faults name the same expectation.
constexpr std::string_view kCountExpected = "a whole number of at least 1";
constexpr std::string_view kSeedExpected = "a whole number from 0 to 18446744073709551615";

// Zero is refused like text that parse_digits does not take, so "0" and "abc" both give nullopt
// and a count is always at least 1.
std::optional<std::size_t> parse_count(std::string_view text) {
  const std::optional<std::size_t> count = parse_digits<std::size_t>(text);
  return count == std::size_t{0} ? std::nullopt : count;
}

// What the arguments have said so far.
struct ParseState {
  Options options;
  // Kept apart from options.threads, so thread_count can tell whether --test-threads was given and
  // let it win over the environment.
  std::optional<std::size_t> threads;
  // Lets --quiet tell a format that was asked for from the default kPretty.
  bool format_given = false;
  // Held until settle_contradictions, so "-q --format json" and "--format json -q" are refused
  // alike.
  bool quiet = false;
  // The options taken so far that may be given only once.
  std::vector<std::string_view> given_once;
};

// Marked noreturn, so choose and the handlers may end on it without a value to return.
[[noreturn]] void invalid(std::string_view name, std::string_view value,
                          std::string_view expected) {
  throw UsageError("invalid value " + quoted_for_display(value) + " for " + std::string(name) +
                   ": expected " + std::string(expected));
}

template <typename T>
struct Choice {
  std::string_view text;
  T value;
};

// A linear search in which only an exact, case-sensitive match counts: "always" gives kAlways,
// while "Always" or an empty value throws through invalid.
template <typename T, std::size_t N>
T choose(std::string_view name, std::string_view value, const Choice<T> (&choices)[N],
         std::string_view expected) {
  for (const auto& choice : choices) {
    if (choice.text == value) return choice.value;
  }
  invalid(name, value, expected);
}

constexpr Choice<ColourChoice> kColours[] = {{"auto", ColourChoice::kAuto},
                                             {"always", ColourChoice::kAlways},
                                             {"never", ColourChoice::kNever}};
constexpr Choice<ReportFormat> kFormats[] = {{"pretty", ReportFormat::kPretty},
                                             {"terse", ReportFormat::kTerse},
                                             {"json", ReportFormat::kJson},
                                             {"junit", ReportFormat::kJunit}};

// An option takes no value (`flag`) or one (`valued`, given the option's
// name and the value). One that sets a single value may be given only once:
// two values contradict each other, and neither is taken silently.
struct OptionRule {
  // The option's canonical name, which once-tracking and the valued handler's messages use
  // whatever spelling was typed.
  std::string_view name;
  std::string_view alias;
  // Exactly one of flag and valued is set in each rule, and take_option tries flag first.
  void (*flag)(ParseState&);
  void (*valued)(ParseState&, std::string_view name, std::string_view value);
  // Set only on valued rules; a flag repeated just sets the same true again, and --skip gathers
  // every value.
  bool once = false;
};

// A flag's alias reaches the same rule, so "-h" and "--help", or "--nocapture" and "--no-capture",
// are one option.
constexpr OptionRule kOptionRules[] = {
    {"--exact", "", [](ParseState& s) { s.options.filter.exact = true; }, nullptr},
    {"--list", "", [](ParseState& s) { s.options.list = true; }, nullptr},
    {"--help", "-h", [](ParseState& s) { s.options.help = true; }, nullptr},
    {"--fail-fast", "", [](ParseState& s) { s.options.fail_fast = true; }, nullptr},
    {"--show-output", "", [](ParseState& s) { s.options.show_output = true; }, nullptr},
    {"--nocapture", "--no-capture", [](ParseState& s) { s.options.nocapture = true; }, nullptr},
    {"--keep-failed-homes", "", [](ParseState& s) { s.options.keep_failed_homes = true; }, nullptr},
    {"--ignored", "", [](ParseState& s) { s.options.ignored_only = true; }, nullptr},
    {"--include-ignored", "", [](ParseState& s) { s.options.include_ignored = true; }, nullptr},
    {"--quiet", "-q", [](ParseState& s) { s.quiet = true; }, nullptr},
    {"--shuffle", "", [](ParseState& s) { s.options.shuffle = true; }, nullptr},
    {"--report-time", "", [](ParseState& s) { s.options.report_time = true; }, nullptr},
    {"--bless", "", [](ParseState& s) { s.options.bless = true; }, nullptr},
    {"--dump", "", nullptr,
     [](ParseState& s, std::string_view name, std::string_view value) {
       // An empty path, as from "--dump=", is refused here.
       if (value.empty()) invalid(name, value, "a directory path");
       s.options.dump = std::string(value);
     },
     true},
    {"--color", "", nullptr,
     [](ParseState& s, std::string_view name, std::string_view value) {
       s.options.colour = choose(name, value, kColours, "auto, always or never");
     },
     true},
    {"--suite-name", "", nullptr,
     [](ParseState& s, std::string_view name, std::string_view value) {
       // The schema wants a name that is not empty once blanks are collapsed.
       if (value.find_first_not_of(" \t\n\r") == std::string_view::npos)
         invalid(name, value, "a name");
       s.options.suite_name = std::string(value);
     },
     true},
    {"--skip", "", nullptr,
     [](ParseState& s, std::string_view, std::string_view value) {
       // Not once: each --skip appends one more pattern.
       s.options.filter.skips.emplace_back(value);
     }},
    {"--test-threads", "", nullptr,
     [](ParseState& s, std::string_view name, std::string_view value) {
       // parse_count gives nullopt for 0, so "--test-threads 0" is refused on the next line.
       s.threads = parse_count(value);
       if (!s.threads) invalid(name, value, kCountExpected);
     },
     true},
    {"--shuffle-seed", "", nullptr,
     [](ParseState& s, std::string_view name, std::string_view value) {
       // The optional's presence is what is checked, not its value, so seed 0 is taken.
       s.options.shuffle_seed = parse_digits<std::uint64_t>(value);
       if (!s.options.shuffle_seed) invalid(name, value, kSeedExpected);
       // A seed implies shuffling, so --shuffle need not be given beside it.
       s.options.shuffle = true;
     },
     true},
    {"--format", "", nullptr,
     [](ParseState& s, std::string_view name, std::string_view value) {
       // Set before choose checks the value; a bad value throws, and the whole parse fails with
       // it.
       s.format_given = true;
       s.options.format = choose(name, value, kFormats, "pretty, terse, json or junit");
     },
     true},
    {"--partition", "", nullptr,
     [](ParseState& s, std::string_view, std::string_view value) {
       // Whatever checks the K/N text gets are parse_partition's own.
       s.options.partition = parse_partition(value);
     },
     true},
    {"--junit", "", nullptr,
     [](ParseState& s, std::string_view name, std::string_view value) {
       // An empty path, as from "--junit=", is refused rather than left for the file to fail.
       if (value.empty()) invalid(name, value, "a file path");
       s.options.junit = std::string(value);
     },
     true},
};

// Matches the canonical name or the alias; the emptiness check keeps rules with no alias from
// matching an empty name.
const OptionRule* find_rule(std::string_view name) {
  for (const auto& rule : kOptionRules) {
    if (rule.name == name || (!rule.alias.empty() && rule.alias == name)) return &rule;
  }
  return nullptr;
}

// libtest's -Z takes its unstable features by name; the recipes written for
// libtest's JSON stream pass unstable-options, which everything here needs
// no leave for. Any other feature is refused rather than ignored, since the
// caller asked for something the suite does not do. Also -Zunstable-options.
void take_unstable(std::span<const std::string_view> args, std::size_t& next) {
  // "-Zunstable-options" carries its value after the "-Z"; a bare "-Z" takes the next argument,
  // and next ends past whatever was used.
  std::string_view value = args[next++].substr(2);
  if (value.empty()) {
    if (next == args.size()) throw UsageError("missing value for -Z");
    value = args[next++];
  }
  if (value != "unstable-options") {
    throw UsageError("unknown -Z value " + quoted_for_display(value) +
                     ": only unstable-options is known");
  }
}

// Takes the option at args[next], and its value if it has one, advancing
// next past them.
void take_option(ParseState& state, std::span<const std::string_view> args, std::size_t& next) {
  // -Z is handled before the split at '=', so its value is taken whole.
  if (args[next].starts_with("-Z")) return take_unstable(args, next);
  const std::string_view arg = args[next++];
  std::string_view name = arg;
  std::optional<std::string_view> inline_value;
  // Only long options split at '=': "--test-threads=4" gives the name "--test-threads" and the
  // value "4", while "-q=1" is looked up whole and refused as unrecognized.
  if (auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
    name = arg.substr(0, equals);
    inline_value = arg.substr(equals + 1);
  }
  const OptionRule* rule = find_rule(name);
  // The whole argument is quoted, value included, so the user sees exactly what was typed.
  if (!rule) throw UsageError("unrecognized option " + quoted_for_display(arg));
  if (rule->flag) {
    // A flag given a value, as in "--list=yes", is refused rather than ignored.
    if (inline_value) throw UsageError("option " + quoted_for_display(name) + " takes no value");
    rule->flag(state);
    return;
  }
  // After '=' in the same argument, else the next argument, whatever it
  // looks like.
  if (!inline_value) {
    // A missing value is refused only at the end of the arguments; any next argument is the value,
    // so "--skip --list" skips cases matching "--list".
    if (next == args.size()) throw UsageError("missing value for " + std::string(name));
    inline_value = args[next++];
  }
  // Checked once the value has been found, so "missing value" wins over "given more than once"
  // when both apply.
  if (rule->once) {
    // given_once holds rule->name, so an alias and its name count as one, and "--format json
    // --format=json" is refused though the values agree.
    if (std::find(state.given_once.begin(), state.given_once.end(), rule->name) !=
        state.given_once.end()) {
      throw UsageError(std::string(rule->name) + " given more than once");
    }
    state.given_once.push_back(rule->name);
  }
  // The handler gets the canonical name, so its error reads the same whichever spelling was typed.
  rule->valued(state, rule->name, *inline_value);
}

// Runs after every argument is read, so each check sees the final values whatever the order on the
// command line.
void settle_contradictions(ParseState& state) {
  Options& options = state.options;
  // "-q" alone, or beside "--format terse", gives terse; beside any other --format it is refused.
  if (state.quiet) {
    if (state.format_given && options.format != ReportFormat::kTerse) {
      throw UsageError("--quiet asks for the terse format, which --format contradicts");
    }
    options.format = ReportFormat::kTerse;
  }
  if (options.ignored_only && options.include_ignored) {
    throw UsageError("--ignored and --include-ignored contradict each other");
  }
  // --bless rewrites the golden files a review of --dump's directory would
  // compare them with; one run asks for one or the other.
  if (options.bless && options.dump) {
    throw UsageError(
        "--bless and --dump contradict each other: --bless writes the golden "
        "files, --dump leaves them for a review");
  }
  // A list runs nothing, so there would be nothing to write: refused rather
  // than ignored, so that nobody takes a list for a blessed run.
  if (options.list && (options.bless || options.dump)) {
    // --bless and --dump together were refused above, so at most one is set here and the message
    // names that one.
    throw UsageError(std::string(options.bless ? "--bless" : "--dump") +
                     " runs the cases, which --list does not");
  }
  // A list is never split, so that a driver can list once and shard itself;
  // a list asked for one shard would be taken for that shard's.
  if (options.list && options.partition) {
    throw UsageError("--partition splits the run, which --list does not");
  }
}

// --test-threads comes first, then the environment variable, then the hardware count; the variable
// is checked only when it is the source.
std::size_t thread_count(const ParseState& state, const std::optional<std::string>& threads_env,
                         unsigned hardware_threads) {
  if (state.threads) return *state.threads;
  // With --help the variable is not read at all, so a bad value such as "0" cannot keep the usage
  // text from being printed.
  if (threads_env && !state.options.help) {
    std::optional<std::size_t> count = parse_count(*threads_env);
    if (!count) {
      throw UsageError("invalid value " + quoted_for_display(*threads_env) + " in " +
                       std::string(kThreadsVariable) + ": expected " + std::string(kCountExpected));
    }
    return *count;
  }
  // Zero means the processor count is unknown; 1 keeps Options::threads at least 1.
  return hardware_threads == 0 ? 1 : hardware_threads;
}

}  // namespace

Options parse_options(std::span<const std::string_view> args,
                      const std::optional<std::string>& threads_env, unsigned hardware_threads) {
  ParseState state;
  std::size_t next = 0;
  while (next < args.size()) {
    const std::string_view arg = args[next];
    // The "--" itself is dropped; every argument after it, even "--list", becomes a pattern.
    if (arg == "--") {
      // What follows is taken as filters, whatever it looks like.
      for (++next; next < args.size(); ++next)
        state.options.filter.patterns.emplace_back(args[next]);
    } else if (arg.size() < 2 || arg[0] != '-') {
      // A lone "-" is not an option, by the usual convention.
      state.options.filter.patterns.emplace_back(arg);
      ++next;
    } else {
      take_option(state, args, next);
    }
  }
  // Contradictions are settled before the thread count, so a clash is reported ahead of a bad
  // environment value.
  settle_contradictions(state);
  state.options.threads = thread_count(state, threads_env, hardware_threads);
  return std::move(state.options);
}

// A raw string literal has static storage duration, so the returned view stays valid for the whole
// run.
std::string_view usage_text() {
  return R"(Usage: golden_kiv [OPTIONS] [FILTER...]

Runs the cases whose names contain any FILTER, or every case when no FILTER
is given, and reports each as it ends.

Options:
  --exact             FILTER and --skip PATTERN must equal a whole name
  --skip PATTERN      leave out the cases whose names contain PATTERN;
                      may be given more than once; also --skip=PATTERN
  --partition count:K/N
                      run only the K-th of N shards (K from 1): of the
                      cases selected, in registry order, those whose place
                      (from 0) modulo N is K-1; also --partition=count:K/N
  --ignored           run only the ignored cases (there are none)
  --include-ignored   run the ignored cases as well (that is, all)
  --list              list the selected cases as NAME: test lines, then a
                      count, and run none; with --format terse only the
                      lines, with --format json libtest's discovery events
  --test-threads N    run at most N cases at once (a whole number, at least
                      1); also --test-threads=N; 1 runs them one after
                      another in order
  --fail-fast         start no further case once one has failed; the rest
                      are reported as not run
  --format FORMAT     the report's form: pretty (the default), terse (a
                      character a case), json (libtest's event stream, one
                      JSON object a line), or junit (the JUnit XML report
                      alone, once the run ends); also --format=FORMAT
  -q, --quiet         the same as --format terse
  --report-time       give each case's time on its result line, as <0.030s>
  -Z unstable-options accepted, as libtest's JSON recipes pass it; no other
                      -Z value is
  --show-output       show the records of passing cases' tool runs too (in
                      JSON, as their ok events' stdout)
  --nocapture         show each tool run's record as the run ends, in place
                      of the records beside the failures; also --no-capture
  --keep-failed-homes leave the home of a case that fails or is cut short
                      in place for a look inside; its record says it is kept
  --color WHEN        auto (the default: only on a terminal, and only while
                      NO_COLOR is unset or empty), always or never
  --junit PATH        also write a JUnit XML report of the run to PATH,
                      replacing a file whole once the run ends (a device or
                      a FIFO is written to as it is); also --junit=PATH
  --suite-name NAME   the JUnit report's suite name and classname (the
                      default is golden_kiv)
  --shuffle           start the cases in a random order; the report's first
                      line gives the seed that replays it
  --shuffle-seed N    shuffle with seed N (0 to 18446744073709551615); also
                      --shuffle-seed=N
  --bless             write the golden files from what the runs observed:
                      each exit-code and standard-output file that does
                      not yield the observed value is replaced, once its
                      case has passed its other checks; cases that fail or
                      are interrupted write nothing
  --dump DIR          write every value a golden file would hold into DIR
                      (made if missing), for every case whose runs ended,
                      pass or fail; the outcomes do not change; also
                      --dump=DIR
  -h, --help          print this text and run nothing
  --                  end the options: what follows is taken as FILTERs

A failed case's report shows its message, then a record of each tool run
it made: the command, its home, the variables it set, its standard input,
a line that runs it again by hand (POSIX) or its command line (Windows),
its exit code and how it ended, and the first and last 2048 bytes of its
standard output and standard error; then what its home held. A failing run
ends with a line that runs its failed cases again. A FILTER or --skip that
matches no case is warned of on standard error, with the closest names.

Environment:
  GOLDEN_KIV_TEST_THREADS  the thread count when --test-threads is not
                      given, checked as --test-threads is, and only then
                      (not at all with --help); without either, the number
                      of logical processors, or 1 when that is unknown
  NO_COLOR            with --color auto, a value that is not empty turns
                      colour off
  TEST_TOTAL_SHARDS, TEST_SHARD_INDEX
                      run one shard, split as --partition splits but with
                      the index counted from 0 (Bazel's names); refused
                      beside --partition, and not read by --list, which is
                      never split; the report says which shard ran
  GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX
                      the same by GoogleTest's names; each pair is taken
                      whole, and two pairs that are both set must agree
  TEST_SHARD_STATUS_FILE, GTEST_SHARD_STATUS_FILE
                      touched (made when missing) before a shard runs
  XML_OUTPUT_FILE     write the JUnit report there too, unless --junit
                      names a file
  TESTBRIDGE_TEST_ONLY  Bazel's --test_filter: a case must match it as well
                      as the FILTERs, as a FILTER matches (whole with
                      --exact); applied before the split
  An empty value counts as unset: the line that runs the failed cases
  again sets the shard variables empty, so that it runs them wherever it
  is pasted.

A case still running after 60 seconds while others may run beside it is
named once; it is never stopped. So is a case whose command ended 5 seconds
ago while something it started still holds the command's output open.

On SIGINT, SIGTERM or SIGHUP no further case starts, the running tools get
the signal, what still runs 3 seconds later (or at a second signal) is
killed, the cases cut short are reported as interrupted, and the suite ends
by that signal.

Exit status: 0 when every selected case passed, 101 when one did not, when
the command line was rejected or when the report, list or usage text could
not be written whole.
)";
}

}  // namespace harness
