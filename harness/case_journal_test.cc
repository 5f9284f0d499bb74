#include "harness/case_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/thread_listener.h"

namespace harness {
namespace {

class Keeping final : public CaseJournal {
 public:
  void record(ToolRunRecord record) override { records.push_back(record.command); }
  void output_held(std::string, std::chrono::nanoseconds) override {}
  std::vector<std::string> records;
};

// What a case tells reaches the journal its thread has, and a listener
// something other than the harness installed (a test of the platform) is
// never taken for one: what would go to a journal is dropped.
TEST(CaseJournal, TellsTheJournalOfItsThreadAndNoOtherListener) {
  class Other final : public platform::ThreadListener {
  } other;
  Keeping outer;
  Keeping inner;
  {
    const JournalScope outer_scope(outer);
    record_tool_run({.command = "to outer"});
    {
      const JournalScope inner_scope(inner);
      EXPECT_EQ(platform::thread_listener(), &inner);
      record_tool_run({.command = "to inner"});
    }
    EXPECT_EQ(platform::thread_listener(), &outer);
    record_tool_run({.command = "to outer again"});
  }
  EXPECT_EQ(outer.records, (std::vector<std::string>{"to outer", "to outer again"}));
  EXPECT_EQ(inner.records, std::vector<std::string>{"to inner"});

  const platform::ListenOnThisThread listening(other);
  EXPECT_FALSE(journal_open());
  record_tool_run({.command = "nowhere"});
  offer_write({.path = "nowhere", .change = "", .write = [] { FAIL() << "written"; }});
}

}  // namespace
}  // namespace harness
