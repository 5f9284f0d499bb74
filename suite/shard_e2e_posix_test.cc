// The re-run line of a shard, pasted into sh in a job that still exports
// the shard for every command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {
namespace {

using ::testing::HasSubstr;

using ShardPosixTest = SuiteTest;

TEST_F(ShardPosixTest, TheReRunLineRunsTheShardsFailedCaseWhereTheShardIsStillExported) {
  const std::vector<std::string> names = case_names();
  // The second shard of two holds names[1]; make every case fail, so that
  // the line names exactly that shard's cases.
  write_behaviour(default_tool(), {"exit * 9"});
  const platform::EnvOverrides shard = {{"TEST_TOTAL_SHARDS", "2"},
                                        {"TEST_SHARD_INDEX", "1"},
                                        {"GTEST_TOTAL_SHARDS", "2"},
                                        {"GTEST_SHARD_INDEX", "1"}};
  const SuiteRun run = run_suite({}, shard);
  EXPECT_EQ(run.status, 101);
  const std::string line = rerun_command(run.out);
  std::string shard_cases;
  for (std::size_t i = 1; i < names.size(); i += 2)
    shard_cases += " " + names[i];
  ASSERT_THAT(line, HasSubstr(" --exact" + shard_cases)) << run.out;
  ASSERT_TRUE(line.ends_with(shard_cases)) << line;

  // Pasted where the job's variables still hold: the same cases run, all of
  // them, not the half of them the shard would give.
  platform::EnvOverrides env = run_environment();
  env.insert(env.end(), shard.begin(), shard.end());
  const auto pasted = platform::run_process({"sh", {"-c", line}, env});
  EXPECT_EQ(pasted.exit_code, 101);
  const std::string out = pasted.stdout_bytes.str();
  const std::size_t count = names.size() / 2;
  EXPECT_THAT(out, HasSubstr("\nrunning " + std::to_string(count) + " tests\n")) << out;
  for (std::size_t i = 1; i < names.size(); i += 2)
    EXPECT_TRUE(reported(out, names[i], "FAILED")) << names[i] << out;
  // Its own line needs no variables set: none was.
  EXPECT_TRUE(line.ends_with(" " + rerun_command(out))) << out;
}

}  // namespace
}  // namespace suite::e2e
