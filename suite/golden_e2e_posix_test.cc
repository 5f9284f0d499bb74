// --bless and the re-run line where POSIX gives more to test: a shell to
// paste the line into, a disk that fills up, links and FIFOs in the golden
// directory.
#include <sys/mount.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/process.h"
#include "platform/testing/entry_names.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {
namespace {

using ::testing::HasSubstr;

using GoldenPosixTest = SuiteTest;

// The line a user pastes: sh runs the suite with the failed case alone and
// with the KIV_BINARY of the run, however its path must be quoted.
TEST_F(GoldenPosixTest, TheReRunLinePastedIntoAShellRunsTheFailedCaseWithItsTool) {
  const fs::path tool = install_tool(scratch() / "it's a $HOME `tool`" / "kiv");
  write_behaviour(tool, {"exit stop 5"});
  const SuiteRun run = run_suite({"stop"}, {{"KIV_BINARY", tool.native()}});
  EXPECT_EQ(run.status, 101);
  const std::string line = rerun_command(run.out);
  ASSERT_THAT(line, HasSubstr("golden_stop_all golden_stop_nonexistent")) << run.out;
  clear_tool_calls();
  platform::EnvOverrides env = run_environment();
  const auto pasted = platform::run_process({"sh", {"-c", line}, env});
  EXPECT_EQ(pasted.exit_code, 101);
  const std::string out = pasted.stdout_bytes.str();
  EXPECT_THAT(out, HasSubstr("running 2 tests\n"));
  EXPECT_EQ(rerun_command(out), line);
  std::vector<std::string> seen;
  for (const ToolCall& call : tool_calls()) {
    seen.push_back(call.command);
    EXPECT_EQ(call.values("KIV"), std::vector<std::string>{tool.native()});
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"kiv stop --all", "kiv stop nosuchid"}));
}

// No POSIX exit gives -1, which the suite observes for a run a signal
// ended: a golden -1, blessed before crashes were refused, is a crash.
TEST_F(GoldenPosixTest, AGoldenMinusOneIsWarnedOfNamingTheFile) {
  write_golden("stop_all.exitcode", "-1\n");
  write_behaviour(default_tool(), {"signal stop 9"});
  const std::string warning =
      "warning: golden_stop_all: " + shown_golden_path("stop_all.exitcode") +
      " holds -1, which only a run that did not exit normally gives here";
  const SuiteRun met = run_suite({"--exact", "golden_stop_all"});
  EXPECT_THAT(met.err, HasSubstr(warning)) << met.out;
  // A tool that exits fails the check, and is warned of all the same.
  write_behaviour(default_tool(), {});
  const SuiteRun missed = run_suite({"--exact", "golden_stop_all"});
  EXPECT_EQ(missed.status, 101);
  EXPECT_THAT(missed.err, HasSubstr(warning));
  // Nothing for a file that holds an exit.
  write_golden("stop_all.exitcode", "0\n");
  EXPECT_EQ(run_suite({"--exact", "golden_stop_all"}).err, "");
}

TEST_F(GoldenPosixTest, AFullDiskKeepsTheOldFileWholeAndFailsTheRunWithThePath) {
  if (::mount("tmpfs", golden_dir().c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{golden_dir()};
  platform::write_file(golden_dir() / "stop_all.exitcode", "0\n");
  {
    // Fill what is left.
    std::ofstream filler(golden_dir() / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  write_behaviour(default_tool(), {"exit stop 2"});
  const SuiteRun run = run_suite({"--bless", "--exact", "golden_stop_all"});
  EXPECT_EQ(run.status, 101) << run.out << run.err;
  EXPECT_THAT(run.err,
              HasSubstr("error: golden_stop_all: cannot write " +
                        platform::path_display(golden_dir() / "stop_all.exitcode") + ": "));
  EXPECT_EQ(platform::read_file(golden_dir() / "stop_all.exitcode"), "0\n");
  EXPECT_EQ(platform::entry_names(golden_dir()),
            (std::vector<std::string>{"filler", "stop_all.exitcode"}));
}

TEST_F(GoldenPosixTest, ALinkAsAGoldenFileIsWrittenThroughAndAFifoIsRefusedByName) {
  const fs::path kept = scratch() / "kept.exitcode";
  platform::write_file(kept, "0\n");
  fs::remove(golden_dir() / "stop_all.exitcode");
  fs::create_symlink(kept, golden_dir() / "stop_all.exitcode");
  fs::remove(golden_dir() / "setup.exitcode");
  ASSERT_EQ(::mkfifo((golden_dir() / "setup.exitcode").c_str(), 0600), 0);
  write_behaviour(default_tool(), {"exit stop 2", "exit setup 4"});
  const SuiteRun run = run_suite({"--bless", "--exact", "golden_stop_all", "golden_setup"});
  EXPECT_EQ(run.status, 101);
  EXPECT_TRUE(fs::is_symlink(golden_dir() / "stop_all.exitcode"));
  EXPECT_EQ(platform::read_file(kept), "2\n");
  EXPECT_THAT(run.err, HasSubstr("error: golden_setup: cannot write " +
                                 platform::path_display(golden_dir() / "setup.exitcode")));
  EXPECT_TRUE(fs::is_fifo(golden_dir() / "setup.exitcode"));
}

}  // namespace
}  // namespace suite::e2e
