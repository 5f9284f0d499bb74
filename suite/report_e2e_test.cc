// The report of the built suite as a user, a CI importer or a libtest runner
// reads it: what a failing case shows of the tool runs it made, and the
// libtest conventions tools built on it rely on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/shell_line.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using ReportTest = SuiteTest;

const std::vector<std::string> kSetupFails = {"exit setup 3", "stderr setup oops: no state dir\\n"};

TEST_F(ReportTest, AFailedCaseShowsItsMessageAsBeforeThenWhatTheToolDid) {
  write_behaviour(default_tool(), kSetupFails);
  const fs::path junit = scratch() / "report.xml";
  const SuiteRun run =
      run_suite({"--exact", "golden_setup", "--junit", platform::path_to_utf8(junit)});
  EXPECT_EQ(run.status, 101);
  // The message is whole and unchanged; the record comes after it under a
  // header line of its own.
  EXPECT_EQ(failure_block(run.out, "golden_setup"),
            "assertion `left == right` failed: exit code mismatch for setup\n  left: 3\n right: 0");
  const std::string record_header = "\n\n== golden_setup: tool run 1 ==\ncommand: ";
  const auto at = run.out.find(record_header);
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string record = run.out.substr(at + 2, run.out.find("\nfailures:\n", at) - at - 2);
  // The tool's path and the home keep their separators as they are.
  EXPECT_THAT(record, HasSubstr(program_file_name("kiv")));
  EXPECT_THAT(record, HasSubstr(" setup testid\nhome: " + platform::path_display(temp_dir() / "")));
  EXPECT_THAT(record, HasSubstr("\nexit code: 3\nended: exited with code 3\n-- stdout: empty --\n"
                                "-- stderr: 19 bytes --\n"
                                "| oops: no state dir\n"));
  // No line of the section, the tool's own included, reads as the header
  // of another case's section.
  const std::string section = run.out.substr(run.out.find("---- golden_setup ----\n") + 1);
  EXPECT_THAT(section.substr(0, section.find("\nfailures:\n")), Not(HasSubstr("\n---- ")));
  EXPECT_TRUE(temp_dir_is_empty());

  const std::string xml = platform::read_file(junit);
  // The golden file the check read stands beside the message, before the
  // records, in both.
  const std::string beside = " right: 0\n\ngolden file: " + shown_golden_path("setup.exitcode") +
                             "\n\n== golden_setup: tool run 1 ==\ncommand: ";
  EXPECT_THAT(run.out, HasSubstr(beside));
  EXPECT_THAT(xml, HasSubstr(beside));
  EXPECT_THAT(xml, HasSubstr("-- stderr: 19 bytes --\n| oops: no state dir\n\nhome "));
  EXPECT_THAT(xml, HasSubstr("  file  .claude/settings.json ("));
}

TEST_F(ReportTest, TenMiBOfStandardErrorAddsAFewKiBToTheReport) {
  // Beside the report of the same failure with nothing on standard error.
  write_behaviour(default_tool(), {"exit setup 3"});
  const SuiteRun quiet = run_suite({"--exact", "golden_setup"});
  write_behaviour(default_tool(), {"exit setup 3", "stderr-repeat setup 10485760 e"});
  const SuiteRun run = run_suite({"--exact", "golden_setup"});
  EXPECT_EQ(run.status, 101);
  EXPECT_LT(run.out.size(), quiet.out.size() + 8192u);
  EXPECT_THAT(run.out, HasSubstr("-- stderr: 10485760 bytes, the first 2048 and the last 2048 "
                                 "shown --\n| " +
                                 std::string(2048, 'e') + "\n-- 10481664 bytes left out --\n| " +
                                 std::string(2048, 'e') + "\n\\ no line feed at the end\n"));
}

TEST_F(ReportTest, APassingCaseShowsItsRunsOnlyWhenAsked) {
  const SuiteRun quiet = run_suite({"--exact", "golden_setup"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_THAT(quiet.out, Not(HasSubstr("tool run")));
  const SuiteRun shown = run_suite({"--exact", "golden_setup", "--show-output"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_THAT(shown.out, HasSubstr("\nsuccesses:\n\n---- golden_setup stdout ----\n\n"));
  EXPECT_THAT(shown.out, HasSubstr("== golden_setup: tool run 1 ==\n"));
  EXPECT_THAT(shown.out, HasSubstr("\nsuccesses:\n    golden_setup\n"));
  EXPECT_THAT(shown.out, HasSubstr("-- stderr: 13 bytes --\n| READY:testid\n"));

  // In libtest's JSON recipe, as the ok event's stdout.
  for (bool show : {false, true}) {
    std::vector<std::string> args = {
        "-Z", "unstable-options", "--format", "json", "--report-time", "--exact", "golden_setup"};
    if (show) args.push_back("--show-output");
    const SuiteRun json = run_suite(args);
    EXPECT_EQ(json.status, 0) << json.err;
    std::string ok_event;
    std::istringstream lines(json.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(R"("event":"ok")") != std::string::npos &&
          line.starts_with(R"({"type":"test")"))
        ok_event = line;
    }
    ASSERT_THAT(ok_event, HasSubstr(R"("name":"golden_setup")")) << json.out;
    EXPECT_THAT(ok_event, HasSubstr(R"("exec_time":)"));
    EXPECT_EQ(ok_event.find(R"("stdout":")") != std::string::npos, show) << ok_event;
    EXPECT_EQ(ok_event.find(R"(-- stderr: 13 bytes --\n| READY:testid\n)") != std::string::npos,
              show)
        << ok_event;
  }
}

// How a runner that drives libtest binaries runs a suite: it lists the
// cases tersely, then runs each on its own by its exact name, uncaptured.
TEST_F(ReportTest, ALibtestRunnerRunsTheSuiteCaseByCase) {
  const SuiteRun listed = run_suite({"--list", "--format", "terse"});
  ASSERT_EQ(listed.status, 0);
  std::vector<std::string> names;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(line.ends_with(": test")) << line;
    names.push_back(line.substr(0, line.size() - 6));
  }
  EXPECT_EQ(names, case_names());
  for (const std::string& name : names) {
    const SuiteRun run = run_suite({"--exact", name, "--nocapture"});
    EXPECT_EQ(run.status, 0) << name << "\n" << run.out << run.err;
    EXPECT_TRUE(reported(run.out, name, "ok")) << run.out;
    EXPECT_THAT(run.out, HasSubstr("== " + name + ": tool run 1 ==\ncommand: "));
    EXPECT_THAT(run.out, HasSubstr("test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; " +
                                   of_all(1) + " filtered out; finished in "));
  }
  // --ignored selects none, --include-ignored all.
  const SuiteRun ignored = run_suite({"--ignored"});
  EXPECT_EQ(ignored.status, 0);
  EXPECT_THAT(ignored.out, HasSubstr("0 passed; 0 failed; 0 ignored; 0 measured; " + of_all(0) +
                                     " filtered out;"));
  const SuiteRun included = run_suite({"--include-ignored"});
  EXPECT_EQ(included.status, 0);
  EXPECT_THAT(included.out,
              HasSubstr(of_all(0) + " passed; 0 failed; 0 ignored; 0 measured; 0 filtered out;"));
}

TEST_F(ReportTest, KeepFailedHomesLeavesAFailedCasesHomeAndListsWhatItHeld) {
  write_behaviour(default_tool(), kSetupFails);
  const fs::path junit = scratch() / "report.xml";
  const SuiteRun run = run_suite(
      {"--keep-failed-homes", "--test-threads", "1", "--junit", platform::path_to_utf8(junit)});
  EXPECT_EQ(run.status, 101);
  const std::string home_line = record_field(record_block(run.out, "golden_setup", 1), "home");
  ASSERT_TRUE(home_line.ends_with(" (kept)")) << run.out;
  const fs::path home = platform::path_from_utf8(
      home_line.substr(0, home_line.size() - std::string(" (kept)").size()));
  ASSERT_TRUE(fs::is_directory(home)) << home_line;
  // Only the failed case's home stays; the passing cases' went as always.
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(temp_dir()))
    left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<fs::path>{home});

  // The section lists what the home holds, as it still holds it.
  std::vector<std::string> walked;
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    std::string line = entry.is_directory() ? "  dir   " : "  file  ";
    line += platform::path_display_generic(entry.path().lexically_relative(home));
    if (!entry.is_directory()) line += " (" + std::to_string(entry.file_size()) + " bytes)";
    walked.push_back(line + "\n");
  }
  std::sort(walked.begin(), walked.end(),
            [](const std::string& a, const std::string& b) { return a.substr(8) < b.substr(8); });
  std::string listing = "\nhome " + home_line + " held " + std::to_string(walked.size()) +
                        " entries when the case ended:\n";
  for (const std::string& line : walked)
    listing += line;
  // Last, but for the way to reproduce the case where the platform has one.
  const std::string reproduce = "\nto reproduce the case by hand, paste these lines into ";
  const auto listed = run.out.find(listing);
  ASSERT_NE(listed, std::string::npos) << run.out;
  const std::string after = run.out.substr(listed + listing.size());
  EXPECT_TRUE(after.starts_with("\n\nfailures:\n") || after.starts_with(reproduce)) << after;
  const std::string xml = platform::read_file(junit);
  const auto in_xml = xml.find(listing);
  ASSERT_NE(in_xml, std::string::npos) << xml;
  const std::string xml_after = xml.substr(in_xml + listing.size());
  EXPECT_TRUE(xml_after.starts_with("</failure>") || xml_after.starts_with(reproduce)) << xml_after;
  fs::remove_all(home);

  // Without the option the failed case's home goes too.
  const SuiteRun plain = run_suite({"--exact", "golden_setup"});
  EXPECT_EQ(plain.status, 101);
  EXPECT_THAT(record_field(record_block(plain.out, "golden_setup", 1), "home"),
              Not(HasSubstr("(kept)")));
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(ReportTest, FailFastLeavesTheRestNotRunAndNamesThem) {
  write_behaviour(default_tool(), kSetupFails);
  const SuiteRun run = run_suite({"--fail-fast", "--test-threads=1", "-q", "golden_s"});
  EXPECT_EQ(run.status, 101);
  // The selected cases before golden_setup pass, golden_setup fails, those
  // after it never start.
  std::vector<std::string> selected;
  for (const auto& name : case_names()) {
    if (name.find("golden_s") != std::string::npos) selected.push_back(name);
  }
  const auto setup = std::find(selected.begin(), selected.end(), "golden_setup");
  ASSERT_NE(setup, selected.end());
  const auto passed = static_cast<std::size_t>(setup - selected.begin());
  const std::vector<std::string> not_run(setup + 1, selected.end());
  ASSERT_FALSE(not_run.empty()) << "no case left for --fail-fast to stop";
  std::string not_run_lines;
  for (const auto& name : not_run)
    not_run_lines += "    " + name + "\n";
  // libtest's terse row: the count so far ends the row before the failure.
  const std::string row = passed == 0 ? ""
                                      : std::string(passed, '.') + " " + std::to_string(passed) +
                                            "/" + std::to_string(selected.size()) + "\n";
  EXPECT_THAT(run.out, HasSubstr("\nrunning " + std::to_string(selected.size()) + " tests\n" + row +
                                 "golden_setup --- FAILED\n\nfailures:\n"));
  EXPECT_THAT(run.out, HasSubstr("\nnot run (--fail-fast stopped the run after a failure):\n" +
                                 not_run_lines));
  // libtest's summary counts them as ignored; the line after it says why.
  EXPECT_THAT(run.out, HasSubstr(std::to_string(passed) + " passed; 1 failed; " +
                                 std::to_string(not_run.size()) + " ignored; 0 measured; " +
                                 of_all(selected.size()) + " filtered out; finished in "));
  EXPECT_THAT(run.out, HasSubstr("s\n" + std::to_string(not_run.size()) + " not run\n\n"));
  // The line that runs again what did not pass names them too, and says so.
  std::vector<std::string> words = {platform::path_to_utf8(suite()), "--exact", "golden_setup"};
  words.insert(words.end(), not_run.begin(), not_run.end());
  EXPECT_TRUE(run.out.ends_with("\nto run the failed cases again, and the " +
                                std::to_string(not_run.size()) +
                                " not run: " + platform::shell_line({}, words) + "\n"))
      << run.out;
}

}  // namespace
}  // namespace suite::e2e
