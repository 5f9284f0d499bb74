// The built suite on POSIX: what a tool holds open and the mode of its home,
// and a KIV_BINARY whose bytes are not UTF-8.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "suite/testing/e2e_fixture.h"
#include "suite/testing/shell_tool-posix.h"

namespace suite::e2e {
namespace {

using SpinePosixTest = SuiteTest;
using ::testing::HasSubstr;

// The last record the case's section shows, and how many there are.
std::string last_record(const std::string& report, const std::string& name) {
  std::string last;
  for (std::size_t n = 1;; ++n) {
    std::string record = record_block(report, name, n);
    if (record.empty()) return last;
    last = std::move(record);
  }
}

std::string rebased(std::string value, const std::string& from, const std::string& to) {
  if (value.starts_with(from)) value.replace(0, from.size(), to);
  return value;
}

TEST_F(SpinePosixTest, ARecordsPasteLineRunsTheToolAsTheCaseRanIt) {
  // Every run exits 99, so that each case fails on its own command, piped
  // or direct.
  write_behaviour(default_tool(), {"exit * 99"});
  for (const std::string& name : case_names()) {
    clear_tool_calls();
    const SuiteRun run = run_suite({"--exact", name});
    ASSERT_EQ(run.status, 101) << run.out;
    const std::vector<ToolCall> by_suite = tool_calls();
    ASSERT_FALSE(by_suite.empty()) << name;
    const std::string record = last_record(run.out, name);
    const std::string line = record_field(record, "paste into sh");
    ASSERT_FALSE(line.empty()) << record;

    clear_tool_calls();
    const platform::CommandResult pasted =
        platform::run_process({"sh", {"-c", line}, {{"FIXTURE_LOG", log_dir().native()}}});
    EXPECT_EQ(pasted.exit_code, 99) << line << "\n" << pasted.stderr_bytes.view();
    const std::vector<ToolCall> by_hand = tool_calls();
    ASSERT_EQ(by_hand.size(), 1u) << line;
    const ToolCall& was = by_suite.back();
    const ToolCall& is = by_hand.front();
    EXPECT_EQ(is.command, was.command);
    EXPECT_EQ(is.settings, was.settings);
    EXPECT_EQ(is.input, was.input);
    ASSERT_EQ(was.values("HOME").size(), 1u);
    ASSERT_EQ(is.values("HOME").size(), 1u);
    const std::string suite_home = was.values("HOME")[0];
    const std::string own_home = is.values("HOME")[0];
    EXPECT_NE(own_home, suite_home);
    EXPECT_TRUE(fs::is_directory(own_home)) << own_home;
    for (const char* variable : {"HOME", "USERPROFILE", "QEL_HOME", "KIV", "LIVE"}) {
      std::vector<std::string> expected;
      for (const std::string& value : was.values(variable))
        expected.push_back(rebased(value, suite_home, own_home));
      EXPECT_EQ(is.values(variable), expected) << name << " " << variable;
    }
    fs::remove_all(own_home);
  }
}

TEST_F(SpinePosixTest, ACrashIsNamedByItsSignalInEveryReport) {
  write_shell_tool(default_tool(), "kill -SEGV $$\n");
  const fs::path junit = scratch() / "report.xml";
  const SuiteRun text = run_suite({"--exact", "golden_setup", "--junit", junit.native()});
  EXPECT_EQ(text.status, 101);
  // The equality report keeps -1; the record says why.
  EXPECT_THAT(failure_block(text.out, "golden_setup"), HasSubstr("\n  left: -1\n"));
  const std::string record = record_block(text.out, "golden_setup", 1);
  EXPECT_THAT(record, HasSubstr("\nexit code: none, the tool did not exit normally\n"
                                "ended: killed by signal 11 (SIGSEGV)"));
  EXPECT_THAT(platform::read_file(junit), HasSubstr("\nended: killed by signal 11 (SIGSEGV)"));
  const SuiteRun json = run_suite({"--exact", "golden_setup", "--format", "json"});
  EXPECT_THAT(json.out, HasSubstr("\\nended: killed by signal 11 (SIGSEGV)"));
}

TEST_F(SpinePosixTest, TheToolSeesOnlyItsOwnDescriptorsAndAPrivateHome) {
  // Each run records what it holds; every case runs at once.
  const fs::path probes = scratch() / "probes";
  fs::create_directories(probes);
  const fs::path probe = write_shell_tool(scratch() / "probe", R"(
out=")" + probes.native() + R"(/$$"
mkdir "$out"
ls -v /proc/self/fd > "$out/fds"
stat -c %a "$HOME" > "$out/mode"
ls -A "$HOME" > "$out/home"
exit 0
)");
  const SuiteRun run = run_suite({"--test-threads", of_all(0)}, {{"KIV_BINARY", probe.native()}});
  ASSERT_EQ(run.status, 101) << run.out;  // the probe writes no markers

  std::size_t seen = 0;
  for (const auto& entry : fs::directory_iterator(probes)) {
    ++seen;
    const auto read = [&](const char* name) { return platform::read_file(entry.path() / name); };
    // ls holds its listing open as 3; anything inherited would show as well.
    EXPECT_EQ(read("fds"), "0\n1\n2\n3\n");
    EXPECT_EQ(read("mode"), "700\n");
    EXPECT_EQ(read("home"), ".claude\n");
  }
  // Every direct call the cases make, but those made once a case's checks
  // passed (golden_deliver's stop): its delivery fails, as the probe made
  // no ready marker.
  std::size_t direct = 0;
  for (const auto& one : calls_by_case()) {
    for (const auto& call : one)
      direct += !call.piped && !call.after_checks ? 1 : 0;
  }
  EXPECT_EQ(seen, direct);
  EXPECT_TRUE(temp_dir_is_empty());
}

TEST_F(SpinePosixTest, AKivBinaryThatIsNotUtf8RunsTheDefaultToolAndSaysSo) {
  const SuiteRun run = run_suite({"--exact", "golden_stop_all"}, {{"KIV_BINARY", "/bad\xFF/kiv"}});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(reported(run.out, "golden_stop_all", "ok"));
  EXPECT_EQ(run.err,
            "warning: KIV_BINARY is not valid Unicode, so it is ignored; the suite runs the "
            "default tool instead: " +
                default_tool().string() + "\n");
  EXPECT_EQ(tool_commands(), (std::vector<std::string>{"kiv stop --all"}));
}

}  // namespace
}  // namespace suite::e2e
