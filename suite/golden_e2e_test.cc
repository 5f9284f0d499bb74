// Accepting an intended change and reproducing a failure, as a user of the
// built suite does: --bless, --dump, the re-run line, the warnings of a
// selection that matches nothing and what --help says about the tool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "harness/escape.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/replace_file.h"
#include "platform/shell_line.h"
#include "platform/testing/entry_names.h"
#include "platform/testing/held_write.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class GoldenTest : public SuiteTest {
 protected:
  std::string golden(const std::string& name) const {
    return platform::read_file(golden_dir() / name);
  }
};

// The last line of a text.
std::string last_line(const std::string& text) {
  const std::string trimmed = text.substr(0, text.size() - (text.ends_with('\n') ? 1 : 0));
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

TEST_F(GoldenTest, BlessWritesWhatPassingCasesObservedAndNothingForAFailingOne) {
  // list_empty changes both of its files on purpose; setup changes its exit
  // code but also loses its marker, so it fails and writes nothing.
  write_behaviour(default_tool(), {"exit list 2", "stdout list one\\ntwo\\n", "exit setup 3",
                                   "stderr setup oops\\n"});
  const std::string setup_before = golden("setup.exitcode");
  const SuiteRun run = run_suite({"--bless", "golden_list_empty", "golden_setup"});
  EXPECT_EQ(run.status, 101) << run.out << run.err;
  EXPECT_EQ(golden("list_empty.exitcode"), "2\n");
  EXPECT_EQ(golden("list_empty.stdout"), "one\ntwo\n");
  EXPECT_EQ(golden("setup.exitcode"), setup_before);
  // Each file written is named with its change; setup's would-be write too.
  EXPECT_THAT(run.out, HasSubstr("\nblessed golden files:\n    golden_list_empty: " +
                                 shown_golden_path("list_empty.exitcode") + "\n"));
  EXPECT_THAT(run.out, HasSubstr("        +++ observed\n        @@ -0,0 +1,2 @@\n        +one\n"
                                 "        +two\n"));
  EXPECT_THAT(run.out, HasSubstr("    golden_setup: " + shown_golden_path("setup.exitcode") +
                                 " (failed)\n"));
  const std::size_t written = golden_files_of("golden_list_empty").size();
  EXPECT_THAT(run.out, HasSubstr("\nblessed " + std::to_string(written) + " golden files\n"));
  // The run settles list_empty: it passes without --bless now.
  EXPECT_EQ(run_suite({"--exact", "golden_list_empty"}).status, 0);
}

TEST_F(GoldenTest, BlessLeavesAFileThatAlreadyYieldsTheValueByteForByte) {
  write_golden("stop_all.exitcode", " 0\r\n");
  const SuiteRun run = run_suite({"--bless", "--exact", "golden_stop_all"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(golden("stop_all.exitcode"), " 0\r\n");
  EXPECT_THAT(run.out, HasSubstr("\nblessed 0 golden files\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("blessed golden files:")));
}

// bash exits 127 when the tool it is to run is gone; that must never be
// taken for the tool's answer.
TEST_F(GoldenTest, BlessNeverWritesTheStatusOfAMissingTool) {
  const std::string before = golden("deliver_no_target.exitcode");
  fs::remove(default_tool());
  const SuiteRun run = run_suite({"--bless", "--exact", "golden_deliver_no_target"});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(golden("deliver_no_target.exitcode"), before);
  EXPECT_THAT(run.out, HasSubstr("golden_deliver_no_target: " +
                                 shown_golden_path("deliver_no_target.exitcode") + " (failed)\n"));
  EXPECT_THAT(run.out, HasSubstr("\nblessed 0 golden files\n"));
}

TEST_F(GoldenTest, AGoldenDirectoryThatCannotBeWrittenFailsTheRunNamingThePath) {
  // Its parent is a file, which no user can write under.
  fs::remove_all(golden_dir());
  platform::write_file(golden_dir(), "");
  const SuiteRun run = run_suite({"--bless", "--exact", "golden_stop_all"});
  EXPECT_EQ(run.status, 101);
  EXPECT_THAT(run.err, HasSubstr("error: golden_stop_all: cannot write " +
                                 shown_golden_path("stop_all.exitcode") + ": "));
  EXPECT_EQ(platform::read_file(golden_dir()), "");
}

TEST_F(GoldenTest, DumpWritesEveryValueOfEveryCaseWithOutcomesUnchanged) {
  write_behaviour(default_tool(), {"exit list 3", "stdout list x\\n"});
  const fs::path dump = scratch() / "new" / "dump";
  const SuiteRun run = run_suite({"--dump", platform::path_to_utf8(dump)});
  EXPECT_EQ(run.status, 101);
  EXPECT_THAT(failure_block(run.out, "golden_list_empty"),
              HasSubstr("exit code mismatch for list_empty"));
  std::vector<std::string> expected;
  for (const std::string& name : case_names()) {
    for (const std::string& file : golden_files_of(name))
      expected.push_back(file);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(platform::entry_names(dump), expected);
  // The exit code failed first, and the output is there all the same.
  EXPECT_EQ(platform::read_file(dump / "list_empty.exitcode"), "3\n");
  EXPECT_EQ(platform::read_file(dump / "list_empty.stdout"), "x\n");
  EXPECT_EQ(platform::read_file(dump / "setup.exitcode"), golden("setup.exitcode"));
  EXPECT_EQ(golden("list_empty.exitcode"), "0\n");
}

// A kill during a golden write leaves its temporary file beside the golden
// file. A run that does not write there names it in a warning and leaves it;
// the next --bless, or --dump into the directory that holds one, removes it
// and says so. A temporary file a live writer holds (here, the test's own
// write, stopped in its middle) and every other file stay.
TEST_F(GoldenTest, TemporaryFilesOfAKilledWriteAreNamedAndThenRemovedByTheNextWrite) {
  const std::string left = "stop_all.exitcode.tmp4242-0";
  write_golden(left, "2");
  write_golden("notes.tmp7-0", "not a golden file's");
  const fs::path dump = scratch() / "dump";
  platform::create_directories(dump);
  for (const char* name : {"setup.exitcode.tmp77-1", "report.xml.tmp5-0", "notes.txt"}) {
    platform::write_file(dump / name, "x");
  }
  std::string golden_shown = shown_golden_path("");
  golden_shown.pop_back();

  {
    platform::HeldWrite live(golden_dir() / "held.exitcode", "0\n");
    const std::vector<std::string> before = platform::entry_names(golden_dir());

    const std::string warning = "warning: " + golden_shown + " holds 1 temporary file an " +
                                "interrupted write left: " + left +
                                "; the next run with --bless removes it\n";
    const SuiteRun plain = run_suite({"--exact", "golden_stop_all"});
    EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
    EXPECT_THAT(plain.err, HasSubstr(warning));
    EXPECT_THAT(plain.out, Not(HasSubstr("removed")));
    EXPECT_EQ(platform::entry_names(golden_dir()), before);

    const SuiteRun dumped =
        run_suite({"--dump", platform::path_to_utf8(dump), "--exact", "golden_stop_all"});
    EXPECT_EQ(dumped.status, 0) << dumped.out << dumped.err;
    EXPECT_THAT(dumped.out, HasSubstr("\nremoved 1 temporary file an interrupted write left in " +
                                      platform::path_display(dump) + ": setup.exitcode.tmp77-1\n"));
    EXPECT_THAT(dumped.err, HasSubstr(warning));
    EXPECT_EQ(platform::entry_names(dump),
              (std::vector<std::string>{"notes.txt", "report.xml.tmp5-0", "stop_all.exitcode"}));
    EXPECT_EQ(platform::entry_names(golden_dir()), before);

    const SuiteRun blessed = run_suite({"--bless", "--exact", "golden_stop_all"});
    EXPECT_EQ(blessed.status, 0) << blessed.out << blessed.err;
    EXPECT_THAT(blessed.out,
                HasSubstr("\nblessed 0 golden files\nremoved 1 temporary file an interrupted "
                          "write left in " +
                          golden_shown + ": " + left + "\n"));
    EXPECT_THAT(blessed.err, Not(HasSubstr("warning")));
    std::vector<std::string> after = before;
    after.erase(std::find(after.begin(), after.end(), left));
    EXPECT_EQ(platform::entry_names(golden_dir()), after);

    // JSON's last event names each by its whole path: here one left in the
    // golden directory and one removed from the dump directory.
    write_golden(left, "2");
    platform::write_file(dump / "setup.exitcode.tmp77-1", "x");
    const SuiteRun json = run_suite(
        {"--format", "json", "--dump", platform::path_to_utf8(dump), "--exact", "golden_stop_all"});
    EXPECT_EQ(json.status, 0) << json.out << json.err;
    const std::string last = last_line(json.out);
    EXPECT_THAT(
        last,
        HasSubstr(R"(,"removed_temporaries":[)" +
                  harness::json_string(platform::path_to_utf8(dump / "setup.exitcode.tmp77-1")) +
                  R"(],"left_temporaries":[)" + harness::json_string(shown_golden_path(left)) +
                  "]}"));
    EXPECT_THAT(json.err, HasSubstr(warning));
    EXPECT_FALSE(fs::exists(dump / "setup.exitcode.tmp77-1"));
    const SuiteRun json_blessed =
        run_suite({"--format", "json", "--bless", "--exact", "golden_stop_all"});
    EXPECT_THAT(last_line(json_blessed.out),
                HasSubstr(R"(,"removed_temporaries":[)" +
                          harness::json_string(shown_golden_path(left)) + "]}"));
    EXPECT_EQ(platform::entry_names(golden_dir()), after);
    live.finish();
  }
  EXPECT_EQ(golden("held.exitcode"), "0\n");
  EXPECT_THAT(run_suite({"--exact", "golden_stop_all"}).err, Not(HasSubstr("warning")));
}

TEST_F(GoldenTest, ADumpDirectoryThatIsAFileOrTheGoldenOneIsRefusedBeforeAnyCase) {
  const fs::path file = scratch() / "file";
  platform::write_file(file, "kept");
  for (const fs::path& dir : {file, golden_dir()}) {
    SCOPED_TRACE(platform::path_to_utf8(dir));
    const SuiteRun run = run_suite({"--dump", platform::path_to_utf8(dir)});
    EXPECT_EQ(run.status, 101);
    EXPECT_THAT(run.err, HasSubstr("error: cannot dump into "));
    EXPECT_THAT(run.err, HasSubstr(platform::path_display(dir)));
    EXPECT_TRUE(tool_commands().empty());
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(platform::read_file(file), "kept");
}

TEST_F(GoldenTest, BlessWithDumpOrWithListIsRefused) {
  const std::vector<std::vector<std::string>> lines = {
      {"--bless", "--dump", platform::path_to_utf8(scratch() / "d")}, {"--bless", "--list"}};
  for (const auto& args : lines) {
    const SuiteRun run = run_suite(args);
    EXPECT_EQ(run.status, 101);
    EXPECT_THAT(run.err, HasSubstr("--bless"));
    EXPECT_TRUE(tool_commands().empty());
  }
  EXPECT_FALSE(fs::exists(scratch() / "d"));
}

// The cases, in registry order, that a run fails when the tool exits with
// another code than the golden one from each of the commands `failing`
// (their first word), and the run skips the cases whose names hold
// `skipped` (none when empty).
std::vector<std::string> failed_by(const std::vector<std::string>& failing,
                                   const std::string& skipped) {
  std::vector<std::string> failed;
  const std::vector<std::string> names = case_names();
  const auto calls = calls_by_case();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!skipped.empty() && names[i].find(skipped) != std::string::npos) continue;
    // Only the case's own command has its exit code judged: the one whose
    // golden files it settles.
    const bool fails = std::any_of(calls[i].begin(), calls[i].end(), [&](const CaseCall& call) {
      const std::string command = call.args.substr(0, call.args.find(' '));
      return !call.golden_files.empty() &&
             std::find(failing.begin(), failing.end(), command) != failing.end();
    });
    if (fails) failed.push_back(names[i]);
  }
  return failed;
}

// A run that did not exit on its own is never golden, whichever form ran
// it: a crash of the tool, or bash's status for a tool that a signal ended.
struct CrashRow {
  std::string what;
  std::string name;
  std::vector<std::string> behaviour;
  std::string how;
};

std::vector<CrashRow> crash_rows() {
  const Crash stop = crash_of("stop");
  const Crash list = crash_of("list");
  const Crash deliver = crash_of("deliver");
  return {
      {"direct", "golden_stop_all", {stop.behaviour}, stop.direct},
      {"direct, with standard output compared", "golden_list_empty", {list.behaviour}, list.direct},
      {"piped", "golden_deliver_no_target", {deliver.behaviour}, deliver.piped},
      {"piped, bash's status for SIGSEGV",
       "golden_deliver_no_target",
       {"exit deliver 139"},
       "exited with code 139: the command was killed by signal 11 (SIGSEGV)"},
  };
}

TEST_F(GoldenTest, BlessNeverWritesWhatACrashedRunObservedAndFailsItsCase) {
  for (const CrashRow& row : crash_rows()) {
    SCOPED_TRACE(row.what);
    write_behaviour(default_tool(), row.behaviour);
    const std::string key = golden_key(row.name);
    std::vector<std::string> before;
    for (const std::string& file : golden_files_of(row.name))
      before.push_back(golden(file));
    const SuiteRun run = run_suite({"--bless", "--exact", row.name});
    EXPECT_EQ(run.status, 101) << run.out << run.err;
    std::vector<std::string> after;
    for (const std::string& file : golden_files_of(row.name)) {
      after.push_back(golden(file));
      // The list of files not blessed names each one.
      EXPECT_THAT(run.out,
                  HasSubstr("    " + row.name + ": " + shown_golden_path(file) + " (failed)\n"));
    }
    EXPECT_EQ(after, before);
    const std::string message = failure_block(run.out, row.name);
    EXPECT_THAT(message,
                HasSubstr("did not exit normally (" + row.how + "); a crash is never blessed"));
    EXPECT_THAT(message, HasSubstr("the run of "));
    EXPECT_THAT(run.out, HasSubstr("\nblessed 0 golden files\n"));
  }
}

// A direct tool may exit with any code, also those bash gives a crash; and
// a run the case only starts fails nothing when it crashes.
TEST_F(GoldenTest, BlessTakesAnyExitOfTheToolsOwnAndIgnoresARunNoCheckJudges) {
  for (const std::string code : {"127", "139"}) {
    write_behaviour(default_tool(), {"exit stop " + code});
    const SuiteRun run = run_suite({"--bless", "--exact", "golden_stop_all"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(golden("stop_all.exitcode"), code + "\n");
  }
  // Setup writes its marker before it crashes, so the delivery goes through.
  write_behaviour(default_tool(), {crash_of("setup").behaviour});
  const SuiteRun run = run_suite({"--bless", "--exact", "golden_deliver"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST_F(GoldenTest, DumpLeavesOutEachValueOfACrashedRunNamingItAndWhy) {
  const Crash stop = crash_of("stop");
  const Crash list = crash_of("list");
  const Crash deliver = crash_of("deliver");
  write_behaviour(default_tool(), {stop.behaviour, list.behaviour, deliver.behaviour});
  const fs::path dump = scratch() / "dump";
  const SuiteRun run = run_suite({"--dump", platform::path_to_utf8(dump)});
  EXPECT_EQ(run.status, 101);
  const std::vector<std::string> crashed = failed_by({"stop", "list", "deliver"}, "");
  ASSERT_FALSE(crashed.empty());
  std::vector<std::string> dumped;
  std::size_t left_out = 0;
  for (const std::string& name : case_names()) {
    const bool crashes = std::find(crashed.begin(), crashed.end(), name) != crashed.end();
    for (const std::string& file : golden_files_of(name)) {
      if (!crashes) {
        dumped.push_back(file);
        continue;
      }
      ++left_out;
      const std::string how = name.find("deliver") != std::string::npos ? deliver.piped
                              : name.find("list") != std::string::npos  ? list.direct
                                                                        : stop.direct;
      EXPECT_THAT(run.out, HasSubstr("    " + name + ": " + platform::path_display(dump / file) +
                                     " (" + how + ")\n"));
    }
  }
  std::sort(dumped.begin(), dumped.end());
  EXPECT_EQ(platform::entry_names(dump), dumped);
  EXPECT_THAT(run.out, HasSubstr("\nnot dumped, since the run did not exit normally:\n"));
  EXPECT_GT(left_out, 0u);
  // The dump names itself, after the summary and before the re-run line.
  const std::string line = "dumped " + std::to_string(dumped.size()) + " golden values into " +
                           platform::path_display(dump) + "\n";
  EXPECT_THAT(run.out, HasSubstr("\n" + line + "to run the failed cases again: "));
}

TEST_F(GoldenTest, TheDumpLineFollowsTheSummaryInEveryForm) {
  const fs::path dump = scratch() / "dump";
  const std::string dir = platform::path_to_utf8(dump);
  const std::string line = "dumped 1 golden value into " + platform::path_display(dump);
  const SuiteRun text = run_suite({"--dump", dir, "--exact", "golden_stop_all"});
  EXPECT_EQ(text.status, 0) << text.out << text.err;
  EXPECT_EQ(last_line(text.out), line);
  // JUnit: on standard error, as the re-run line.
  const SuiteRun junit =
      run_suite({"--format", "junit", "--dump", dir, "--exact", "golden_stop_all"});
  EXPECT_TRUE(junit.out.ends_with("</testsuite>\n"));
  EXPECT_EQ(junit.err, line + "\n");
  // JSON: fields of the last event.
  write_behaviour(default_tool(), {crash_of("stop").behaviour});
  const SuiteRun json =
      run_suite({"--format", "json", "--dump", dir, "--exact", "golden_stop_all"});
  const std::string last = last_line(json.out);
  EXPECT_THAT(last, HasSubstr(R"(,"dumped":0,"dump_dir":)"));
  EXPECT_THAT(last, HasSubstr(R"("not_dumped":[{"name":"golden_stop_all","path":)"));
  EXPECT_THAT(last, HasSubstr(R"(,"why":")"));
  EXPECT_THAT(json.out, Not(HasSubstr("dumped 0")));
}

// The crash of a run no check judges shows next to the failure it leads to.
TEST_F(GoldenTest, ACaseWhoseEarlierRunCrashedSaysSoBesideItsMessage) {
  const Crash setup = crash_of("setup");
  write_behaviour(default_tool(), {setup.behaviour, "ready setup none"});
  const SuiteRun run = run_suite({"--exact", "golden_deliver"});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(
      failure_block(run.out, "golden_deliver"),
      exit_code_mismatch("deliver", "1", std::to_string(std::stoi(golden("deliver.exitcode")))));
  const std::string beside = beside_block(run.out, "golden_deliver");
  EXPECT_THAT(beside, HasSubstr("\nan earlier run did not exit normally: tool run 1 ("));
  EXPECT_THAT(beside, HasSubstr(" setup recvr), " + setup.direct + "\n"));
}

TEST_F(GoldenTest, AFailingRunEndsWithTheLineThatRunsItsFailedCasesAgain) {
  write_behaviour(default_tool(), {"exit setup 3", "exit list 4"});
  const std::string tool = platform::path_to_utf8(default_tool());
  const SuiteRun run =
      run_suite({"--test-threads", "2", "--skip", "deliver"}, {{"KIV_BINARY", tool}});
  EXPECT_EQ(run.status, 101);
  const std::vector<std::string> failed = failed_by({"setup", "list"}, "deliver");
  ASSERT_GE(failed.size(), 2u) << "the behaviour fails fewer cases than the line is meant to show";
  std::vector<std::string> words = {platform::path_to_utf8(suite()), "--exact"};
  words.insert(words.end(), failed.begin(), failed.end());
  const std::string line = platform::shell_line({{"KIV_BINARY", tool}}, words);
  EXPECT_EQ(last_line(run.out), "to run the failed cases again: " + line);
  // None when every case passed.
  write_behaviour(default_tool(), {});
  EXPECT_THAT(run_suite({}).out, Not(HasSubstr("again")));

  // JSON: a field of the last event, no line outside the objects.
  write_behaviour(default_tool(), {"exit setup 3"});
  const std::string setup_line = platform::shell_line(
      {}, std::vector<std::string>{platform::path_to_utf8(suite()), "--exact", "golden_setup"});
  const SuiteRun json = run_suite({"--format", "json", "--exact", "golden_setup"});
  std::string json_line;
  for (const char c : setup_line)
    json_line += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  EXPECT_THAT(last_line(json.out), HasSubstr(",\"rerun\":\"" + json_line + "\"}"));
  EXPECT_THAT(json.out, Not(HasSubstr("again")));
  // JUnit: the document alone on standard output, the line on standard error.
  const SuiteRun junit = run_suite({"--format", "junit", "--exact", "golden_setup"});
  EXPECT_TRUE(junit.out.ends_with("</testsuite>\n"));
  EXPECT_EQ(junit.err, "to run the failed cases again: " + setup_line + "\n");
}

TEST_F(GoldenTest, AFilterOrSkipThatMatchesNoCaseIsWarnedOfAndStillPasses) {
  const SuiteRun run = run_suite({"--exact", "setup", "--skip", "nosuch"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "warning: no case is named 'setup'; did you mean golden_setup?\n"
            "warning: --skip: no case is named 'nosuch'\n");
  EXPECT_THAT(run.out, HasSubstr("running 0 tests"));
}

TEST_F(GoldenTest, HelpNamesTheToolVariableTheDefaultToolAndTheGoldenDirectory) {
  const SuiteRun run = run_suite({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("KIV_BINARY"));
  EXPECT_THAT(run.out, HasSubstr(platform::path_display_generic(default_tool())));
  const std::string shown_dir = shown_golden_path("x");
  EXPECT_THAT(run.out, HasSubstr(shown_dir.substr(0, shown_dir.size() - 2) + "\n"));
  EXPECT_THAT(run.out, HasSubstr("--bless"));
  EXPECT_THAT(run.out, HasSubstr("--dump DIR"));
}

}  // namespace
}  // namespace suite::e2e
