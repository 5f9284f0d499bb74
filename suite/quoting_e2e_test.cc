// A project root whose path holds blanks, quotes and a "$": the piped scripts
// must still run the tool there and the settings file must stay JSON.
#include <gtest/gtest.h>

#include "platform/file.h"
#include "suite/testing/e2e_fixture-posix.h"

namespace suite::e2e {
namespace {

class AwkwardRootTest : public SuiteTest {
 protected:
  AwkwardRootTest() : SuiteTest(AWKWARD_ROOT, AWKWARD_SUITE) {}
};

TEST_F(AwkwardRootTest, ThePathReachesBashAndTheSettingsFileIntact) {
  const fs::path settings = scratch() / "settings.json";
  write_default_tool("cp \"$HOME/.claude/settings.json\" '" + settings.native() + "'\n" +
                     conforming_tool("default"));
  const SuiteRun run = run_suite({"--test-threads", "1"});
  EXPECT_EQ(run.status, 0) << run.out;
  // Both piped cases ran the tool through bash.
  const auto calls = logged_calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "default deliver recvr senderid"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "default deliver nosuchid fromid"), calls.end());

  const std::string tool = default_tool().native();
  std::string escaped;
  for (char c : tool) {
    if (c == '"') escaped += '\\';
    escaped += c;
  }
  EXPECT_EQ(platform::read_file(settings),
            R"({"env":{"KIV":")" + escaped + R"(","LIVE":")" + escaped + R"( live"},"hooks":{}})");
}

}  // namespace
}  // namespace suite::e2e
