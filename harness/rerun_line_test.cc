// The re-run line is pasted as the report shows it, so the report's
// escaping must never alter it: on POSIX it is written in a form the report
// shows as it is, and on Windows a line the report would escape is none.
#include "harness/rerun_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/escape.h"
#include "platform/shell_line.h"

namespace harness {
namespace {

const std::vector<CaseResult> kFailed = {{.name = "golden_a", .outcome = CaseOutcome::kFailed}};

TEST(RerunLineTest, WhatTheReportShowsIsWhatRuns) {
  // Words the report escapes: a backslash it would double, a character
  // that reorders a terminal's text, a byte that is not UTF-8, a control.
  const std::vector<std::string> hostile = {"/opt/\\x41/kiv", "/opt/\xE2\x80\xAEkiv",
                                            "/opt/\xFFkiv", "/opt/\x1B[2Jkiv"};
  for (const std::string& word : hostile) {
    SCOPED_TRACE(report_text(word));
    for (const bool as_program : {true, false}) {
      const std::string line = as_program
                                   ? rerun_line(word, {}, kFailed)
                                   : rerun_line("golden_kiv", {{"KIV_BINARY", word}}, kFailed);
      EXPECT_EQ(report_text(line), line);
      // sh has a form for every byte; cmd.exe has none, so no line.
      EXPECT_EQ(line.empty(), !platform::kShellLineIsSh) << line;
    }
  }
  const std::string plain = rerun_line("golden_kiv", {{"KIV_BINARY", "/opt/kiv"}}, kFailed);
  EXPECT_FALSE(plain.empty());
  EXPECT_EQ(report_text(plain), plain);
}

}  // namespace
}  // namespace harness
