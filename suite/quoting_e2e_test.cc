// A project root whose path holds blanks, quotes (where the platform allows
// them) and a "$": the piped scripts must still run the tool there and the
// settings file must stay JSON.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/path_text.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {
namespace {

class AwkwardRootTest : public SuiteTest {
 protected:
  AwkwardRootTest()
      : SuiteTest(platform::path_from_utf8(AWKWARD_ROOT), platform::path_from_utf8(AWKWARD_SUITE)) {
  }
};

TEST_F(AwkwardRootTest, ThePathReachesBashAndTheSettingsFileIntact) {
  const SuiteRun run = run_suite({"--test-threads", "1"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // Both piped cases ran the tool through bash.
  const auto commands = tool_commands();
  for (const auto* piped : {"kiv deliver recvr senderid", "kiv deliver nosuchid fromid"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), piped), commands.end()) << piped;

  std::string escaped;
  for (const char c : platform::path_display_generic(default_tool())) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  const auto calls = tool_calls();
  ASSERT_FALSE(calls.empty());
  for (const auto& call : calls) {
    EXPECT_EQ(call.settings,
              R"({"env":{"KIV":")" + escaped + R"(","LIVE":")" + escaped + R"( live"},"hooks":{}})")
        << call.command;
  }
}

}  // namespace
}  // namespace suite::e2e
