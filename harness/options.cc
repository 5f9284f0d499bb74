#include "harness/options.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "harness/escape.h"

namespace harness {

namespace {

constexpr std::string_view kThreadsVariable = "GOLDEN_KIV_TEST_THREADS";
constexpr std::string_view kCountExpected = "expected a whole number of at least 1";
constexpr std::string_view kSeedExpected = "expected a whole number from 0 to 18446744073709551615";

// Quotes a value for an error message, escaping what would break the message
// across lines or act on a terminal.
std::string quoted(std::string_view value) {
  return quoted_for_display(value);
}

// Digits only: a sign, blanks or a fraction are rejected rather than guessed
// at, as is a count too large to hold.
std::optional<std::size_t> parse_count(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> parse_seed(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct Parser {
  std::span<const std::string_view> args;
  std::size_t next = 0;

  // The value of an option that takes one: after '=' in the same argument,
  // else the next argument, whatever it looks like.
  std::string_view value_of(std::string_view name, std::optional<std::string_view> inline_value) {
    if (inline_value) return *inline_value;
    if (next == args.size()) throw UsageError("missing value for " + std::string(name));
    return args[next++];
  }
};

}  // namespace

Options parse_options(std::span<const std::string_view> args,
                      const std::optional<std::string>& threads_env, unsigned hardware_threads) {
  Options options;
  std::optional<std::size_t> threads_option;
  bool options_ended = false;
  bool format_given = false;
  bool colour_given = false;
  bool suite_name_given = false;
  bool quiet = false;
  Parser parser{args};
  while (parser.next < args.size()) {
    std::string_view arg = args[parser.next++];
    // A lone "-" is not an option, by the usual convention.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      options.filter.patterns.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    if (auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      inline_value = arg.substr(equals + 1);
    }
    bool is_flag = name == "--exact" || name == "--list" || name == "--help" || name == "-h" ||
                   name == "--shuffle" || name == "--fail-fast" || name == "--show-output" ||
                   name == "--nocapture" || name == "--no-capture" || name == "--ignored" ||
                   name == "--include-ignored" || name == "-q" || name == "--quiet";
    if (is_flag && inline_value) {
      throw UsageError("option " + quoted(name) + " takes no value");
    }
    if (name == "--exact") {
      options.filter.exact = true;
    } else if (name == "--list") {
      options.list = true;
    } else if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--fail-fast") {
      options.fail_fast = true;
    } else if (name == "--show-output") {
      options.show_output = true;
    } else if (name == "--nocapture" || name == "--no-capture") {
      options.nocapture = true;
    } else if (name == "--ignored") {
      options.ignored_only = true;
    } else if (name == "--include-ignored") {
      options.include_ignored = true;
    } else if (name == "-q" || name == "--quiet") {
      quiet = true;
    } else if (name == "--color") {
      std::string_view value = parser.value_of(name, inline_value);
      if (colour_given) throw UsageError("--color given more than once");
      colour_given = true;
      if (value == "auto") {
        options.colour = ColourChoice::kAuto;
      } else if (value == "always") {
        options.colour = ColourChoice::kAlways;
      } else if (value == "never") {
        options.colour = ColourChoice::kNever;
      } else {
        throw UsageError("invalid value " + quoted(value) +
                         " for --color: expected auto, always or never");
      }
    } else if (name == "--suite-name") {
      std::string_view value = parser.value_of(name, inline_value);
      if (suite_name_given) throw UsageError("--suite-name given more than once");
      suite_name_given = true;
      // The schema wants a name that is not empty once blanks are collapsed.
      if (value.find_first_not_of(" \t\n\r") == std::string_view::npos) {
        throw UsageError("invalid value " + quoted(value) + " for --suite-name: expected a name");
      }
      options.suite_name = std::string(value);
    } else if (name == "--skip") {
      options.filter.skips.emplace_back(parser.value_of(name, inline_value));
    } else if (name == "--test-threads") {
      std::string_view value = parser.value_of(name, inline_value);
      // Two counts contradict each other; neither is taken silently.
      if (threads_option) throw UsageError("--test-threads given more than once");
      threads_option = parse_count(value);
      if (!threads_option) {
        throw UsageError("invalid value " + quoted(value) +
                         " for --test-threads: " + std::string(kCountExpected));
      }
    } else if (name == "--shuffle") {
      options.shuffle = true;
    } else if (name == "--shuffle-seed") {
      std::string_view value = parser.value_of(name, inline_value);
      if (options.shuffle_seed) throw UsageError("--shuffle-seed given more than once");
      options.shuffle_seed = parse_seed(value);
      if (!options.shuffle_seed) {
        throw UsageError("invalid value " + quoted(value) +
                         " for --shuffle-seed: " + std::string(kSeedExpected));
      }
      options.shuffle = true;
    } else if (name == "--format") {
      std::string_view value = parser.value_of(name, inline_value);
      if (format_given) throw UsageError("--format given more than once");
      format_given = true;
      if (value == "pretty") {
        options.format = ReportFormat::kPretty;
      } else if (value == "terse") {
        options.format = ReportFormat::kTerse;
      } else if (value == "json") {
        options.format = ReportFormat::kJson;
      } else if (value == "junit") {
        options.format = ReportFormat::kJunit;
      } else {
        throw UsageError("invalid value " + quoted(value) +
                         " for --format: expected pretty, terse, json or junit");
      }
    } else if (name == "--junit") {
      std::string_view value = parser.value_of(name, inline_value);
      if (options.junit) throw UsageError("--junit given more than once");
      if (value.empty()) throw UsageError("invalid value '' for --junit: expected a file path");
      options.junit = std::string(value);
    } else {
      throw UsageError("unrecognized option " + quoted(arg));
    }
  }

  if (quiet) {
    if (format_given && options.format != ReportFormat::kTerse) {
      throw UsageError("--quiet asks for the terse format, which --format contradicts");
    }
    options.format = ReportFormat::kTerse;
  }
  if (options.ignored_only && options.include_ignored) {
    throw UsageError("--ignored and --include-ignored contradict each other");
  }

  if (threads_option) {
    options.threads = *threads_option;
  } else if (threads_env && !options.help) {
    std::optional<std::size_t> count = parse_count(*threads_env);
    if (!count) {
      throw UsageError("invalid value " + quoted(*threads_env) + " in " +
                       std::string(kThreadsVariable) + ": " + std::string(kCountExpected));
    }
    options.threads = *count;
  } else {
    options.threads = hardware_threads == 0 ? 1 : hardware_threads;
  }
  return options;
}

std::string_view usage_text() {
  return R"(Usage: golden_kiv [OPTIONS] [FILTER...]

Runs the cases whose names contain any FILTER, or every case when no FILTER
is given, and reports each as it ends.

Options:
  --exact             FILTER and --skip PATTERN must equal a whole name
  --skip PATTERN      leave out the cases whose names contain PATTERN;
                      may be given more than once; also --skip=PATTERN
  --ignored           run only the ignored cases (there are none)
  --include-ignored   run the ignored cases as well (that is, all)
  --list              list the selected cases as NAME: test lines, then a
                      count, and run none; with --format terse only the lines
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
  --show-output       show the records of passing cases' tool runs too
  --nocapture         show each tool run's record as the run ends, in place
                      of the records beside the failures; also --no-capture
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
  -h, --help          print this text and run nothing
  --                  end the options: what follows is taken as FILTERs

A failed case's report shows its message, then a record of each tool run
it made: the command, its home, its exit code and the first and last 2048
bytes of its standard output and standard error.

Environment:
  GOLDEN_KIV_TEST_THREADS  the thread count when --test-threads is not
                      given, checked as --test-threads is, and only then
                      (not at all with --help); without either, the number
                      of logical processors, or 1 when that is unknown
  NO_COLOR            with --color auto, a value that is not empty turns
                      colour off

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
