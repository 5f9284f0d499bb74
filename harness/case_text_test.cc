/*
 * Checks write_case_text and has_case_text against hand-built results. text_of appends every piece
 * unescaped, so each expected string is the plain joining of message, lines beside it, records,
 * listings and reproduction. Each table row is checked in the line form (the defaults) and the
 * JUnit form (message_ends_line false); these differ only when a message lacks its last line feed
 * and nothing follows it. The expected records and listings come from tool_runs_text and
 * append_home_listing_text, so these tests fix order and blank lines rather than how a record
 * reads.
 */
#include "harness/case_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {
namespace {

// All three writers append alike, so the result shows only order and line feeds.
std::string text_of(const CaseResult& result, CaseTextForm form) {
  std::string text;
  write_case_text(
      result, form, [&text](const Message& message) { text += message.str(); },
      [&text](std::string_view part) { text += part; },
      [&text](std::string_view name) { text += name; });
  return text;
}

// Exit code 0 is a normal exit, so these runs never add an earlier-abnormal-run line.
ToolRunRecord run(std::string command) {
  return {.command = std::move(command), .exit_code = 0};
}

// Every home built here lists the same, so two homes give the same listing twice.
HomeListing home() {
  return {.home = "/tmp/.tmpAb12Cd", .total = 0};
}

// Each part after the first comes after one blank line, whichever part comes
// first: a case cut short has no message, and a passing one under
// --show-output only records.
TEST(CaseText, PartsAreSetApartByOneBlankLineWhicheverComesFirst) {
  // Built from the same two runs as the rows that carry records, so it matches them exactly.
  const std::string records = tool_runs_text("golden_a", std::vector{run("kiv a"), run("kiv b")});
  std::string listing;
  append_home_listing_text(listing, home());
  struct Row {
    std::string_view what;
    CaseResult result;
    std::string lines;
    std::string junit;
  };
  // In "message alone", "boom" has no line feed: the line form adds one, JUnit does not. In "every
  // part", "boom" gets "\n" to close it, then "\n" as the blank line before "beside\n", and one
  // "\n" before each later part, JUnit included, since parts follow the message.
  const Row rows[] = {
      {"message alone", {.name = "golden_a", .message = "boom"}, "boom\n", "boom"},
      {"message ending its line", {.name = "golden_a", .message = "boom\n"}, "boom\n", "boom\n"},
      {"records alone",
       {.name = "golden_a", .runs = {run("kiv a"), run("kiv b")}},
       records,
       records},
      {"lines beside alone",
       {.name = "golden_a", .beside_message = "beside\n"},
       "beside\n",
       "beside\n"},
      {"every part",
       {.name = "golden_a",
        .message = "boom",
        .runs = {run("kiv a"), run("kiv b")},
        .homes = {home(), home()},
        .beside_message = "beside\n"},
       "boom\n\nbeside\n\n" + records + "\n" + listing + "\n" + listing,
       "boom\n\nbeside\n\n" + records + "\n" + listing + "\n" + listing},
      {"every part, a way to reproduce the case last",
       {.name = "golden_a",
        .message = "boom",
        .runs = {run("kiv a")},
        .homes = {home()},
        .beside_message = "beside\n",
        .reproduction = "paste:\n(\n)\n"},
       "boom\n\nbeside\n\n" + tool_runs_text("golden_a", std::vector{run("kiv a")}) + "\n" +
           listing + "\npaste:\n(\n)\n",
       "boom\n\nbeside\n\n" + tool_runs_text("golden_a", std::vector{run("kiv a")}) + "\n" +
           listing + "\npaste:\n(\n)\n"},
      {"a case cut short: records, then how to reproduce it",
       {.name = "golden_a", .runs = {run("kiv a")}, .reproduction = "paste:\n"},
       tool_runs_text("golden_a", std::vector{run("kiv a")}) + "\npaste:\n",
       tool_runs_text("golden_a", std::vector{run("kiv a")}) + "\npaste:\n"},
      {"message then how to reproduce it",
       {.name = "golden_a", .message = "boom", .reproduction = "paste:\n"},
       "boom\n\npaste:\n",
       "boom\n\npaste:\n"},
      {"records then a home",
       {.name = "golden_a", .runs = {run("kiv a"), run("kiv b")}, .homes = {home()}},
       records + "\n" + listing,
       records + "\n" + listing},
      {"nothing", {.name = "golden_a"}, "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(text_of(row.result, {}), row.lines) << row.what;
    EXPECT_EQ(text_of(row.result, {.message_ends_line = false}), row.junit) << row.what;
    // has_case_text must agree with whether the line form writes anything, including the empty
    // "nothing" row.
    EXPECT_EQ(has_case_text(row.result, {}), !row.lines.empty()) << row.what;
  }
  // Records never start with a line feed, so the one write_part adds makes exactly one blank line.
  EXPECT_FALSE(records.starts_with('\n'));
}

// Without the message go the lines beside it and the homes' listings; without
// the records (--nocapture showed them live), only the records.
TEST(CaseText, AFormLeavesOutItsPartsAndSaysWhetherAnythingIsLeft) {
  const CaseResult result{.name = "golden_a",
                          .message = "boom",
                          .runs = {run("kiv a")},
                          .homes = {home()},
                          .beside_message = "beside\n"};
  std::string listing;
  append_home_listing_text(listing, home());
  EXPECT_EQ(text_of(result, {.message = false}), tool_runs_text("golden_a", result.runs));
  // Without records the homes still come, after the lines beside the message.
  EXPECT_EQ(text_of(result, {.records = false}), "boom\n\nbeside\n\n" + listing);
  EXPECT_EQ(text_of(result, {.message = false, .records = false}), "");
  EXPECT_FALSE(has_case_text(result, {.message = false, .records = false}));
  // A home's listing belongs with the message, so only dropping the message hides it.
  EXPECT_TRUE(has_case_text({.name = "golden_a", .homes = {home()}}, {.records = false}));
  EXPECT_FALSE(has_case_text({.name = "golden_a", .homes = {home()}}, {.message = false}));
  // The way to reproduce the case goes with the message.
  const CaseResult reproducible{.name = "golden_a", .reproduction = "paste:\n"};
  EXPECT_TRUE(has_case_text(reproducible, {.records = false}));
  EXPECT_FALSE(has_case_text(reproducible, {.message = false}));
}

// The crash of a run that no check judges (a setup the case only starts)
// shows next to the failure of the run after it, with the check's own lines.
TEST(CaseText, AFailedCaseNamesAnEarlierRunThatDidNotExitBesideItsMessage) {
  ToolRunRecord crashed = run("kiv setup recvr");
  // With no exit code and an abnormal end, beside_message_text adds a line naming the run by its
  // position (1 here).
  crashed.exit_code.reset();
  crashed.abnormal_end = "killed by signal 6 (SIGABRT)";
  CaseResult result{.name = "golden_a",
                    .message = "boom",
                    .runs = {crashed, run("kiv deliver")},
                    .beside_message = "golden file: /g/deliver.exitcode\n"};
  const std::string records = tool_runs_text("golden_a", result.runs);
  const std::string line =
      "an earlier run did not exit normally: tool run 1 (kiv setup recvr), killed by signal 6 "
      "(SIGABRT)\n";
  EXPECT_EQ(text_of(result, {}),
            "boom\n\ngolden file: /g/deliver.exitcode\n" + line + "\n" + records);
  // With no check lines, the earlier-run line alone forms the part beside the message.
  result.beside_message.clear();
  EXPECT_EQ(text_of(result, {}), "boom\n\n" + line + "\n" + records);
  // A case cut short has no verdict for the line to explain.
  result.outcome = CaseOutcome::kInterrupted;
  result.message = Message();
  EXPECT_EQ(text_of(result, {}), records);
}

}  // namespace
}  // namespace harness
