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
