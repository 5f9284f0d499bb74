#include "harness/paste_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/escape.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/shell_line.h"
#include "platform/shell_syntax.h"
#include "platform/temp_dir.h"

namespace harness {
namespace {

// Words the report would escape, and some it would not: what a path may
// hold.
const std::vector<std::string> kHostile = {
    "/tmp/a\\x41b",
    "/tmp/\\u{41}",
    "/tmp/rtl\xE2\x80\xAE"
    "exe",
    "/tmp/\xFF\xFEnot-utf8",
    "/tmp/bell\x07",
    "/tmp/esc\x1B[31mred",
    "/tmp/feed\n",
    "/tmp/feeds\n\n",
    "/tmp/mid\nline",
    "/tmp/tab\there",
    "/tmp/it's",
    "/tmp/$(touch pwned)",
    "/tmp/`id`",
    "\n",
    "\xE2\x80\xAE",
    "/tmp/caf\xC3\xA9",
    "/tmp/back\\",
    "a\\'b",
};

// Pasted as a person pastes it: the shell reads the text line by line from
// its standard input.
platform::CommandResult pasted(const std::string& shell, const std::string& text) {
  const platform::TempDir dir = platform::TempDir::create();
  const auto file = dir.path() / "pasted";
  platform::write_file(file, text + "\n");
  return platform::run_process({"sh", {"-c", shell + " -s < \"$1\"", "sh", file.native()}, {}});
}

TEST(PasteForm, EveryShellReadsBackTheBytesTheReportShowsAsTheyAre) {
  for (const std::string& text : kHostile) {
    SCOPED_TRACE(report_text(text));
    const std::string line =
        paste_line(platform::shell_line({}, std::vector<std::string>{"printf", "[%s]", text}));
    // What the report shows is what the user copies.
    EXPECT_EQ(report_text(line), line);
    EXPECT_EQ(line.find_first_of("\n\t\r"), std::string::npos) << line;
    for (const std::string shell : {"sh", "dash", "bash"}) {
      SCOPED_TRACE(shell);
      const platform::CommandResult run = pasted(shell, line);
      EXPECT_EQ(run.exit_code, 0) << line << "\n" << run.stderr_bytes.view();
      EXPECT_EQ(run.stdout_bytes.str(), "[" + text + "]") << line;
    }
  }
}

TEST(PasteForm, LeavesWhatTheReportShowsAsItIsUnchanged) {
  for (const std::string text : {"/opt/my kiv", "it's", "$(id)", "caf\xC3\xA9", ""}) {
    const std::string word = platform::sh_word(text);
    EXPECT_EQ(paste_line(word), word);
  }
  EXPECT_EQ(paste_form(platform::sh_word("a\xE2\x80\xAE"
                                         "b"))
                .text,
            "'a'\"$(printf '\\342\\200\\256')\"'b'");
  EXPECT_EQ(paste_form(platform::sh_word("\xE2\x80\xAE")).text, "\"$(printf '\\342\\200\\256')\"");
  const PasteForm feed = paste_form(platform::sh_word("a\n"));
  EXPECT_EQ(feed.text, "'a'\"$nl\"");
  EXPECT_TRUE(feed.reads_newline);
}

// A line that needs $nl defines it in a subshell of its own, so that the
// user's shell keeps no variable of the line's.
TEST(PasteForm, ALineThatReadsNewlineLeavesTheUsersShellAsItWas) {
  const std::string line =
      paste_line(platform::shell_line({}, std::vector<std::string>{"printf", "[%s]", "a\n"}));
  const platform::CommandResult run = pasted("sh", "nl=kept; " + line + "; printf '{%s}' \"$nl\"");
  EXPECT_EQ(run.stdout_bytes.str(), "[a\n]{kept}") << line;
}

}  // namespace
}  // namespace harness
