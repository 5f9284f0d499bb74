// The golden checks and what a run settles under --bless and --dump, as a
// case's journal hears them.
#include "support/golden_observed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/temp_dir.h"
#include "platform/testing/entry_names.h"
#include "support/checks.h"
#include "support/golden.h"
#include "support/testing/failure_of.h"
#include "support/testing/golden_journal.h"
#include "support/tool_command.h"

namespace support {
namespace {

namespace fs = std::filesystem;
using test::GoldenJournal;

// prepare reserves room, memcpy fills it, and commit exposes exactly out.size() bytes as the run's
// standard output.
platform::CommandResult run_of(std::int32_t exit_code, std::string_view out) {
  platform::CommandResult run;
  run.exit_code = exit_code;
  std::memcpy(run.stdout_bytes.prepare(out.size() + 1), out.data(), out.size());
  run.stdout_bytes.commit(out.size());
  return run;
}

// A direct command: its run's status is the tool's own.
const platform::Command kTool{"/r/kiv", {"list"}, {}};

class GoldenObserved : public ::testing::Test {
 protected:
  // Each test starts from an empty golden directory and removes it afterwards, so files one test
  // writes never reach the next.
  void SetUp() override {
    fs::remove_all(golden_dir());
    fs::create_directories(golden_dir());
  }
  void TearDown() override { fs::remove_all(golden_dir()); }

  static void write(const std::string& name, std::string_view bytes) {
    platform::write_file(golden_dir() / name, bytes);
  }
  static std::string read(const std::string& name) {
    return platform::read_file(golden_dir() / name);
  }
  // The display form the report uses, for comparing against messages and beside text.
  static std::string shown(const std::string& name) {
    return platform::path_display(golden_dir() / name);
  }
};

TEST_F(GoldenObserved, AnExitCodeMismatchNamesTheGoldenFileBesideItsThreeLines) {
  write("setup.exitcode", "0\n");
  GoldenJournal journal;
  const platform::CommandResult run = run_of(3, "");
  // The message puts the observed 3 on the left and the golden 0 on the right; the file's path
  // goes beside it, not into it.
  EXPECT_EQ(failure_of([&] { check_exit_code(run, "setup", "exit code mismatch for setup"); }),
            "assertion `left == right` failed: exit code mismatch for setup\n  left: 3\n right: 0");
  EXPECT_EQ(journal.beside, "golden file: " + shown("setup.exitcode") + "\n");
  // A match shows nothing.
  GoldenJournal quiet;
  EXPECT_EQ(failure_of([&] { check_exit_code(run_of(0, ""), "setup", "m"); }), "");
  EXPECT_EQ(quiet.beside, "");
}

TEST_F(GoldenObserved, AStdoutMismatchKeepsItsByteListsAndShowsTheLineDiffBeside) {
  write("list_empty.stdout", "a\nb\nc\n");
  GoldenJournal journal;
  // The message compares raw byte lists; the readable line diff appears only beside it, each of
  // its lines indented four spaces.
  EXPECT_EQ(failure_of([&] { check_stdout(run_of(0, "a\nB\nc\n"), "list_empty"); }),
            "assertion `left == right` failed\n  left: [97, 10, 66, 10, 99, 10]\n"
            " right: [97, 10, 98, 10, 99, 10]");
  EXPECT_EQ(journal.beside, "    --- " + shown("list_empty.stdout") +
                                "\n    +++ observed\n    @@ -1,3 +1,3 @@\n     a\n    -b\n"
                                "    +B\n     c\n");
}

TEST_F(GoldenObserved, BlessHoldsTheChecksAndOffersOnlyTheFilesThatDiffer) {
  write("list_empty.exitcode", " 0\r\n");
  write("list_empty.stdout", "old\n");
  GoldenJournal journal({.bless = true});
  const platform::CommandResult run = run_of(0, "new\n");
  observe_golden_values("list_empty", kTool, run, true);
  // The exit code 5 differs from the golden file's, yet the check stays silent under bless, as
  // does the differing output below.
  EXPECT_EQ(failure_of([&] { check_exit_code(run_of(5, ""), "list_empty", "m"); }), "");
  EXPECT_EQ(failure_of([&] { check_stdout(run, "list_empty"); }), "");
  // " 0\r\n" already yields 0; only the output is offered, and nothing is
  // written until the harness says so.
  ASSERT_EQ(journal.offers.size(), 1u);
  EXPECT_EQ(journal.offers[0].path, platform::path_to_utf8(golden_dir() / "list_empty.stdout"));
  EXPECT_NE(journal.offers[0].change.find("    -old\n    +new\n"), std::string::npos)
      << journal.offers[0].change;
  // The offer alone changes nothing on disk; the file keeps its old bytes until write() is called.
  EXPECT_EQ(read("list_empty.stdout"), "old\n");
  journal.offers[0].write();
  EXPECT_EQ(read("list_empty.stdout"), "new\n");
  // Only the offered file changes; the exit-code file keeps its odd but valid bytes.
  EXPECT_EQ(read("list_empty.exitcode"), " 0\r\n");
  EXPECT_TRUE(journal.errors.empty());
}

TEST_F(GoldenObserved, BlessOffersAMissingFileAndSaysItWasMissing) {
  GoldenJournal journal({.bless = true});
  // No stop_all files exist; with compares_stdout false the output is ignored and only the
  // exit-code file is offered.
  observe_golden_values("stop_all", kTool, run_of(2, "ignored"), false);
  ASSERT_EQ(journal.offers.size(), 1u);
  EXPECT_TRUE(journal.offers[0].change.starts_with("    (missing or unreadable until now)\n"));
  journal.offers[0].write();
  EXPECT_EQ(read("stop_all.exitcode"), "2\n");
  // After the write only the target exists, with no temporary file left beside it.
  EXPECT_EQ(platform::entry_names(golden_dir()), std::vector<std::string>{"stop_all.exitcode"});
}

TEST_F(GoldenObserved, DumpWritesEveryValueAtOnceAndTheChecksJudgeAsAlways) {
  write("list_empty.exitcode", "0\n");
  write("list_empty.stdout", "");
  const platform::TempDir dump = platform::TempDir::create();
  // Dump only: the golden files must stay as they were and nothing may be offered.
  GoldenJournal journal({.dump_dir = dump.path()});
  const platform::CommandResult run = run_of(3, "a line\n");
  observe_golden_values("list_empty", kTool, run, true);
  // One immediate write each for the exit code and the output, noted at once and whatever the
  // checks say later.
  EXPECT_EQ(journal.immediate.size(), 2u);
  // The output is there although the exit-code check, which comes first,
  // fails.
  EXPECT_EQ(platform::read_file(dump.path() / "list_empty.exitcode"), "3\n");
  EXPECT_EQ(platform::read_file(dump.path() / "list_empty.stdout"), "a line\n");
  EXPECT_NE(failure_of([&] { check_exit_code(run, "list_empty", "m"); }), "");
  EXPECT_EQ(read("list_empty.exitcode"), "0\n");
  EXPECT_TRUE(journal.offers.empty());
}

TEST_F(GoldenObserved, ADumpThatCannotBeWrittenIsToldAndTheCaseGoesOn) {
  const platform::TempDir scratch = platform::TempDir::create();
  platform::write_file(scratch.path() / "file", "");
  // The dump directory is a regular file, so writing setup.exitcode under it fails; the error
  // names the intended path and observe_golden_values returns normally.
  GoldenJournal journal({.dump_dir = scratch.path() / "file"});
  observe_golden_values("setup", kTool, run_of(0, ""), false);
  ASSERT_EQ(journal.errors.size(), 1u);
  EXPECT_NE(
      journal.errors[0].find(platform::path_display(scratch.path() / "file" / "setup.exitcode")),
      std::string::npos)
      << journal.errors[0];
}

// What a run that did not exit observed is no golden value: --dump leaves it
// out and says why, --bless fails the case and names the files.
TEST_F(GoldenObserved, ARunThatDidNotExitIsNeverWrittenUnderBlessOrDump) {
  write("list_empty.exitcode", "0\n");
  // An error status is no exit on either platform (POSIX never gives one).
  const platform::CommandResult crashed = run_of(static_cast<std::int32_t>(0xC0000005u), "half");
  const std::string how = abnormal_end(kTool, crashed);
  ASSERT_FALSE(how.empty());

  const platform::TempDir dump = platform::TempDir::create();
  GoldenJournal dumping({.dump_dir = dump.path()});
  // Under dump alone a crash does not fail the case and nothing reaches the dump directory; both
  // files are noted, in order, as left out with abandon_end's reason.
  EXPECT_EQ(failure_of([&] { observe_golden_values("list_empty", kTool, crashed, true); }), "");
  EXPECT_TRUE(platform::entry_names(dump.path()).empty());
  ASSERT_EQ(dumping.immediate.size(), 2u);
  EXPECT_EQ(dumping.immediate[0].path, platform::path_to_utf8(dump.path() / "list_empty.exitcode"));
  EXPECT_EQ(dumping.immediate[1].path, platform::path_to_utf8(dump.path() / "list_empty.stdout"));
  EXPECT_EQ(dumping.immediate[0].left_out_because, how);

  GoldenJournal blessing({.bless = true});
  // Under bless the case fails naming the command and how it ended, after both files were offered;
  // the golden exit code is left as it was and no stdout file is made.
  EXPECT_EQ(failure_of([&] { observe_golden_values("list_empty", kTool, crashed, true); }),
            "the run of /r/kiv list did not exit normally (" + how + "); a crash is never blessed");
  ASSERT_EQ(blessing.offers.size(), 2u);
  EXPECT_EQ(blessing.offers[0].path, platform::path_to_utf8(golden_dir() / "list_empty.exitcode"));
  EXPECT_EQ(read("list_empty.exitcode"), "0\n");
  EXPECT_FALSE(fs::exists(golden_dir() / "list_empty.stdout"));
}

}  // namespace
}  // namespace support
