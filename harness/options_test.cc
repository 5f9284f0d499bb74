/*
 * Tests parse_options, which takes the argument words, the value of GOLDEN_KIV_TEST_THREADS
 * (nullopt when unset) and a hardware thread count, and either returns Options or throws
 * UsageError whose what() is the whole one-line message. Tables of accepted lines are checked
 * field by field, and rejected lines must produce their exact message, escaping included. Each
 * test drives one loop over its table, so a new case is one more row. A last test checks that
 * usage_text mentions every option spelling and environment variable.
 */
#include "harness/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harness {
namespace {

// One accepted command line: what is passed to parse_options (arguments, environment value,
// hardware count), then the filter, list, help and thread values the returned Options must hold.
struct Accepted {
  std::vector<std::string_view> args;
  std::optional<std::string> env;
  // Hardware thread count passed in. The rows show it becomes threads when neither --test-threads
  // nor the environment sets it, with 0 raised to 1.
  unsigned hardware;
  std::vector<std::string> patterns;
  std::vector<std::string> skips;
  bool exact;
  bool list;
  bool help;
  std::size_t threads;
};

// --bless takes no value, so a word after it does not stop it from being set. --dump takes its
// value whole, so "out dir" keeps its space.
TEST(ParseOptions, BlessAndDumpAreTakenAsGiven) {
  EXPECT_TRUE(parse_options(std::vector<std::string_view>{"--bless", "x"}, std::nullopt, 1).bless);
  EXPECT_FALSE(parse_options(std::vector<std::string_view>{}, std::nullopt, 1).bless);
  EXPECT_EQ(parse_options(std::vector<std::string_view>{"--dump=out dir"}, std::nullopt, 1).dump,
            "out dir");
  // The word after --dump is its value even though it starts with '-', so "-d" is not read as an
  // option.
  EXPECT_EQ(parse_options(std::vector<std::string_view>{"--dump", "-d"}, std::nullopt, 1).dump,
            "-d");
}

// K in count:K/N is counted from 1 while Shard.index counts from 0, so count:2/3 becomes index 1
// of 3 and count:1/1 becomes index 0 of 1.
TEST(ParseOptions, PartitionIsOneShardAndNeverOfAList) {
  using Args = std::vector<std::string_view>;
  // With no --partition the field stays empty rather than holding one whole shard.
  EXPECT_EQ(parse_options(Args{}, std::nullopt, 1).partition, std::nullopt);
  EXPECT_EQ(parse_options(Args{"--partition", "count:2/3"}, std::nullopt, 1).partition,
            (Shard{.index = 1, .total = 3}));
  EXPECT_EQ(parse_options(Args{"--partition=count:1/1"}, std::nullopt, 1).partition,
            (Shard{.index = 0, .total = 1}));
  // Each pair is an argument list and the exact message its UsageError must carry: a repeated
  // option, a missing value, K above N, and a split combined with --list.
  const std::pair<Args, const char*> rejected[] = {
      {{"--partition", "count:1/3", "--partition=count:2/3"}, "--partition given more than once"},
      {{"--partition"}, "missing value for --partition"},
      {{"--partition", "count:4/3"},
       "invalid value 'count:4/3' for --partition: expected count:K/N, the K-th of N shards, "
       "with K from 1 to N"},
      {{"--list", "--partition", "count:1/3"}, "--partition splits the run, which --list does not"},
  };
  // Each row must throw. If parse_options returns instead, the row fails with the message it
  // expected, so the log shows which line was accepted.
  for (const auto& [args, message] : rejected) {
    try {
      parse_options(args, std::nullopt, 1);
      ADD_FAILURE() << "accepted; expected: " << message;
    } catch (const UsageError& error) {
      // what() is wrapped in std::string so EXPECT_EQ compares text. Two bare const char* would be
      // compared by address.
      EXPECT_EQ(error.what(), std::string(message));
    }
  }
}

// Bare words are patterns, and --exact makes them exact. --skip takes the next word even when it
// looks like an option or is empty after '='. "--" turns later words into patterns, and a lone "-"
// is a pattern. "007" reads as 7.
TEST(ParseOptions, AcceptedLines) {
  using V = std::vector<std::string>;
  const Accepted rows[] = {
      {{}, std::nullopt, 8, {}, {}, false, false, false, 8},
      {{}, std::nullopt, 0, {}, {}, false, false, false, 1},
      {{"foo", "bar"}, std::nullopt, 2, V{"foo", "bar"}, {}, false, false, false, 2},
      {{"--exact", "foo"}, std::nullopt, 2, V{"foo"}, {}, true, false, false, 2},
      {{"--skip", "a", "x", "--skip=b"},
       std::nullopt,
       2,
       V{"x"},
       V{"a", "b"},
       false,
       false,
       false,
       2},
      {{"--skip", "--exact"}, std::nullopt, 2, {}, V{"--exact"}, false, false, false, 2},
      {{"--skip="}, std::nullopt, 2, {}, V{""}, false, false, false, 2},
      {{"--list", "x"}, std::nullopt, 2, V{"x"}, {}, false, true, false, 2},
      {{"-h"}, std::nullopt, 2, {}, {}, false, false, true, 2},
      {{"--help"}, std::nullopt, 2, {}, {}, false, false, true, 2},
      {{"--", "--list", "-h"}, std::nullopt, 2, V{"--list", "-h"}, {}, false, false, false, 2},
      {{"-"}, std::nullopt, 2, V{"-"}, {}, false, false, false, 2},
      {{"--test-threads", "3"}, std::nullopt, 8, {}, {}, false, false, false, 3},
      {{"--test-threads=4"}, std::nullopt, 8, {}, {}, false, false, false, 4},
      {{"--test-threads", "007"}, std::nullopt, 8, {}, {}, false, false, false, 7},
      // The environment stands in for --test-threads, and is not looked at
      // when the option is given or when only help is wanted.
      {{}, "2", 8, {}, {}, false, false, false, 2},
      {{"--test-threads=4"}, "bad", 8, {}, {}, false, false, false, 4},
      {{"--help"}, "0", 8, {}, {}, false, false, true, 8},
  };
  for (const Accepted& row : rows) {
    // Each argument is wrapped in brackets so an empty or space-holding word stays visible in the
    // trace; {"--skip="} shows as [--skip=].
    std::string line;
    for (std::string_view arg : row.args)
      line += "[" + std::string(arg) + "]";
    // The rows have no names, so every failure below is tagged with the row's arguments and
    // environment.
    SCOPED_TRACE("args " + line + " env " + row.env.value_or("(unset)"));
    Options options = parse_options(row.args, row.env, row.hardware);
    EXPECT_EQ(options.filter.patterns, row.patterns);
    EXPECT_EQ(options.filter.skips, row.skips);
    EXPECT_EQ(options.filter.exact, row.exact);
    EXPECT_EQ(options.list, row.list);
    EXPECT_EQ(options.help, row.help);
    EXPECT_EQ(options.threads, row.threads);
  }
}

// A command line that must fail, with its expected message. For invalid counts and seeds the loop
// below appends the range suffix instead of each row repeating it.
struct Rejected {
  std::vector<std::string_view> args;
  std::optional<std::string> env;
  const char* message;
};

// Messages stay on one line: line feeds, quotes, escape bytes, C1 controls and bytes that are not
// UTF-8 come out as backslash escapes, while valid text such as "café" is kept. --help does not
// hide an unknown option, and the environment is checked even with --list.
TEST(ParseOptions, RejectedLinesNameTheFault) {
  // Shared suffixes. The seed range is that of a 64-bit unsigned value, so "18446744073709551616"
  // is one past it and rejected.
  const std::string count = ": expected a whole number of at least 1";
  const std::string seed = ": expected a whole number from 0 to 18446744073709551615";
  const Rejected rows[] = {
      {{"--bogus"}, std::nullopt, "unrecognized option '--bogus'"},
      {{"-x"}, std::nullopt, "unrecognized option '-x'"},
      {{"--help", "--bogus=1"}, std::nullopt, "unrecognized option '--bogus=1'"},
      {{"--list=yes"}, std::nullopt, "option '--list' takes no value"},
      {{"--exact="}, std::nullopt, "option '--exact' takes no value"},
      {{"--skip"}, std::nullopt, "missing value for --skip"},
      {{"--test-threads"}, std::nullopt, "missing value for --test-threads"},
      {{"--test-threads", "0"}, std::nullopt, "invalid value '0' for --test-threads"},
      {{"--test-threads=abc"}, std::nullopt, "invalid value 'abc' for --test-threads"},
      {{"--test-threads="}, std::nullopt, "invalid value '' for --test-threads"},
      {{"--test-threads", "-2"}, std::nullopt, "invalid value '-2' for --test-threads"},
      {{"--test-threads", "+2"}, std::nullopt, "invalid value '+2' for --test-threads"},
      {{"--test-threads", " 2"}, std::nullopt, "invalid value ' 2' for --test-threads"},
      {{"--test-threads", "2.0"}, std::nullopt, "invalid value '2.0' for --test-threads"},
      {{"--test-threads", "99999999999999999999999"},
       std::nullopt,
       "invalid value '99999999999999999999999' for --test-threads"},
      {{"--shuffle-seed", "-1"}, std::nullopt, "invalid value '-1' for --shuffle-seed"},
      {{"--shuffle-seed="}, std::nullopt, "invalid value '' for --shuffle-seed"},
      {{"--shuffle-seed", "0x10"}, std::nullopt, "invalid value '0x10' for --shuffle-seed"},
      {{"--shuffle-seed", "18446744073709551616"},
       std::nullopt,
       "invalid value '18446744073709551616' for --shuffle-seed"},
      {{"--test-threads", "2", "--test-threads=2"},
       std::nullopt,
       "--test-threads given more than once"},
      {{}, "", "invalid value '' in GOLDEN_KIV_TEST_THREADS"},
      {{}, "0", "invalid value '0' in GOLDEN_KIV_TEST_THREADS"},
      {{"--list"}, "many", "invalid value 'many' in GOLDEN_KIV_TEST_THREADS"},
      // What would break the one-line message is escaped.
      {{}, "1\n2'\x1b", "invalid value '1\\n2\\'\\x1b' in GOLDEN_KIV_TEST_THREADS"},
      // So are C1 controls and bytes that are not UTF-8: a raw 0x9B starts a
      // terminal control sequence. Readable text stays as it is.
      {{"--\x9b"
        "31m"},
       std::nullopt,
       "unrecognized option '--\\x9b31m'"},
      {{"--\xc2\x9b\xff"}, std::nullopt, "unrecognized option '--\\u{9b}\\xff'"},
      {{"--caf\xc3\xa9"}, std::nullopt, "unrecognized option '--caf\xc3\xa9'"},
      {{"--format", "xml"},
       std::nullopt,
       "invalid value 'xml' for --format: expected pretty, terse, json or junit"},
      {{"--format"}, std::nullopt, "missing value for --format"},
      {{"--format=json", "--format=json"}, std::nullopt, "--format given more than once"},
      {{"--junit"}, std::nullopt, "missing value for --junit"},
      {{"--junit="}, std::nullopt, "invalid value '' for --junit: expected a file path"},
      {{"--junit=a", "--junit=b"}, std::nullopt, "--junit given more than once"},
      {{"--shuffle=1"}, std::nullopt, "option '--shuffle' takes no value"},
      {{"--shuffle-seed"}, std::nullopt, "missing value for --shuffle-seed"},
      {{"-Z"}, std::nullopt, "missing value for -Z"},
      {{"-Z", "panic-abort-tests"},
       std::nullopt,
       "unknown -Z value 'panic-abort-tests': only unstable-options is known"},
      {{"-Zunstable"}, std::nullopt, "unknown -Z value 'unstable': only unstable-options is known"},
      {{"-Z", "--format"},
       std::nullopt,
       "unknown -Z value '--format': only unstable-options is known"},
      {{"-Z", "unstable-options\n"},
       std::nullopt,
       "unknown -Z value 'unstable-options\\n': only unstable-options is known"},
      {{"--report-time=yes"}, std::nullopt, "option '--report-time' takes no value"},
      {{"--shuffle-seed", "1", "--shuffle-seed=1"},
       std::nullopt,
       "--shuffle-seed given more than once"},
      {{"--color", "sometimes"},
       std::nullopt,
       "invalid value 'sometimes' for --color: expected auto, always or never"},
      {{"--color=never", "--color=always"}, std::nullopt, "--color given more than once"},
      {{"-q", "--format=json"},
       std::nullopt,
       "--quiet asks for the terse format, which --format contradicts"},
      {{"--ignored", "--include-ignored"},
       std::nullopt,
       "--ignored and --include-ignored contradict each other"},
      {{"--nocapture=1"}, std::nullopt, "option '--nocapture' takes no value"},
      {{"--suite-name", " \t"},
       std::nullopt,
       "invalid value ' \\t' for --suite-name: expected a name"},
      {{"--suite-name=a", "--suite-name=b"}, std::nullopt, "--suite-name given more than once"},
      {{"--bless=1"}, std::nullopt, "option '--bless' takes no value"},
      {{"--dump"}, std::nullopt, "missing value for --dump"},
      {{"--dump="}, std::nullopt, "invalid value '' for --dump: expected a directory path"},
      {{"--dump=a", "--dump=b"}, std::nullopt, "--dump given more than once"},
      {{"--bless", "--dump", "d"},
       std::nullopt,
       "--bless and --dump contradict each other: --bless writes the golden files, --dump "
       "leaves them for a review"},
      {{"--list", "--bless"}, std::nullopt, "--bless runs the cases, which --list does not"},
      {{"--dump=d", "--list"}, std::nullopt, "--dump runs the cases, which --list does not"},
  };
  for (const Rejected& row : rows) {
    std::string expected = row.message;
    // Only "invalid value" messages for the number options get a suffix; the rows for --format,
    // --color, --suite-name, --junit and --dump already end with their own expectation. For
    // example, "--test-threads 0" expects "invalid value '0' for --test-threads: expected a whole
    // number of at least 1".
    if (expected.starts_with("invalid value") &&
        expected.find(" for --format") == std::string::npos &&
        expected.find(" for --color") == std::string::npos &&
        expected.find(" for --suite-name") == std::string::npos &&
        expected.find(" for --junit") == std::string::npos &&
        expected.find(" for --dump") == std::string::npos) {
      // A message naming --shuffle-seed gets the seed range. Every other one gets the count rule,
      // including those about GOLDEN_KIV_TEST_THREADS.
      expected += expected.find("--shuffle-seed") != std::string::npos ? seed : count;
    }
    try {
      parse_options(row.args, row.env, 4);
      ADD_FAILURE() << "accepted; expected: " << expected;
    } catch (const UsageError& error) {
      EXPECT_EQ(error.what(), expected);
    }
  }
}

// Without options the report is pretty, with no JUnit path, no shuffling and no seed.
TEST(ParseOptions, ReportOptions) {
  Options plain = parse_options(std::vector<std::string_view>{}, std::nullopt, 1);
  EXPECT_EQ(plain.format, ReportFormat::kPretty);
  EXPECT_FALSE(plain.junit);
  EXPECT_FALSE(plain.shuffle);
  EXPECT_FALSE(plain.shuffle_seed);

  std::vector<std::string_view> args = {"--format", "json", "--junit=r.xml", "--shuffle"};
  Options options = parse_options(args, std::nullopt, 1);
  EXPECT_EQ(options.format, ReportFormat::kJson);
  EXPECT_EQ(options.junit, "r.xml");
  EXPECT_TRUE(options.shuffle);
  EXPECT_FALSE(options.shuffle_seed);

  args = {"--format=pretty", "--shuffle-seed", "18446744073709551615", "--junit", "--x"};
  options = parse_options(args, std::nullopt, 1);
  EXPECT_EQ(options.format, ReportFormat::kPretty);
  // --junit takes the next word as its path even when it looks like an option.
  EXPECT_EQ(options.junit, "--x");
  // Only --shuffle-seed was given, yet shuffle is set: a seed turns shuffling on too.
  EXPECT_TRUE(options.shuffle);
  EXPECT_EQ(options.shuffle_seed, 18446744073709551615u);
  args = {"--shuffle-seed=0"};
  // A seed of 0 is stored as a present value, not as an empty optional.
  EXPECT_EQ(parse_options(args, std::nullopt, 1).shuffle_seed, 0u);
}

// Defaults are colour auto and suite name "golden_kiv". --no-capture and --nocapture set the same
// field, as the two argument lists show.
TEST(ParseOptions, LibtestOptions) {
  Options plain = parse_options(std::vector<std::string_view>{}, std::nullopt, 1);
  EXPECT_EQ(plain.colour, ColourChoice::kAuto);
  EXPECT_EQ(plain.suite_name, "golden_kiv");
  EXPECT_FALSE(plain.fail_fast || plain.show_output || plain.nocapture || plain.ignored_only ||
               plain.include_ignored);

  std::vector<std::string_view> args = {"--fail-fast",       "--show-output", "--no-capture",
                                        "--ignored",         "--color",       "never",
                                        "--suite-name=kiv x"};
  Options options = parse_options(args, std::nullopt, 1);
  EXPECT_TRUE(options.fail_fast && options.show_output && options.nocapture &&
              options.ignored_only);
  EXPECT_EQ(options.colour, ColourChoice::kNever);
  EXPECT_EQ(options.suite_name, "kiv x");

  // -q, --quiet and --format=terse all give the terse format. -q with --format terse is accepted
  // because the two agree; only a different --format is rejected.
  for (std::vector<std::string_view> terse : {std::vector<std::string_view>{"-q"},
                                              {"--quiet"},
                                              {"--format=terse"},
                                              {"-q", "--format", "terse"}}) {
    EXPECT_EQ(parse_options(terse, std::nullopt, 1).format, ReportFormat::kTerse);
  }
  EXPECT_FALSE(plain.report_time);
  // libtest's JSON recipe, in both spellings of -Z.
  for (std::vector<std::string_view> recipe :
       {std::vector<std::string_view>{"-Z", "unstable-options", "--format", "json",
                                      "--report-time"},
        {"-Zunstable-options", "--report-time", "--format=json"}}) {
    options = parse_options(recipe, std::nullopt, 1);
    EXPECT_EQ(options.format, ReportFormat::kJson);
    EXPECT_TRUE(options.report_time);
    EXPECT_TRUE(options.filter.patterns.empty());
  }
  args = {"--nocapture", "--include-ignored", "--color=always", "--format=junit"};
  options = parse_options(args, std::nullopt, 1);
  EXPECT_TRUE(options.nocapture && options.include_ignored);
  EXPECT_EQ(options.colour, ColourChoice::kAlways);
  EXPECT_EQ(options.format, ReportFormat::kJunit);
}

// Each entry is found by substring search. "--shuffle" is therefore already satisfied by
// "--shuffle-seed", and only the longer spellings are strictly checked.
TEST(UsageText, DescribesEveryOptionAndVariable) {
  std::string_view text = usage_text();
  for (const char* word : {"--exact",
                           "--skip",
                           "--list",
                           "--test-threads",
                           "--help",
                           "--format",
                           "--junit",
                           "--shuffle",
                           "--shuffle-seed",
                           "--ignored",
                           "--include-ignored",
                           "--fail-fast",
                           "--quiet",
                           "--show-output",
                           "--nocapture",
                           "--no-capture",
                           "--color",
                           "--suite-name",
                           "--report-time",
                           "-Z unstable-options",
                           "--bless",
                           "--dump DIR",
                           "GOLDEN_KIV_TEST_THREADS",
                           "NO_COLOR",
                           "--partition count:K/N",
                           "TEST_TOTAL_SHARDS",
                           "TEST_SHARD_INDEX",
                           "GTEST_TOTAL_SHARDS",
                           "GTEST_SHARD_INDEX",
                           "TEST_SHARD_STATUS_FILE",
                           "GTEST_SHARD_STATUS_FILE",
                           "XML_OUTPUT_FILE",
                           "TESTBRIDGE_TEST_ONLY",
                           "101"}) {
    // The word is streamed so a failure names which one is missing.
    EXPECT_NE(text.find(word), std::string_view::npos) << word;
  }
}

}  // namespace
}  // namespace harness
