#include "tests/bash_standin/script.h"

#include <gtest/gtest.h>

namespace bash_standin {
namespace {

using Words = std::vector<std::string>;

TEST(ParseScript, TakesTheSuitesFormsWithAnyQuoting) {
  struct Case {
    std::string script;
    std::string text;
    Words command;
  };
  // The third case shows that spacing inside quotes survives while separate words are joined by
  // one space, and that '' stays as an empty argument. The fifth keeps shell metacharacters
  // literal inside single quotes. The last passes UTF-8 bytes as plain characters.
  const Case cases[] = {
      {"echo 'hello world' | C:/p/kiv.exe deliver recvr senderid",
       "hello world",
       {"C:/p/kiv.exe", "deliver", "recvr", "senderid"}},
      {"echo 'msg' | 'C:/a b/it'\\''s/kiv.exe' deliver nosuchid fromid",
       "msg",
       {"C:/a b/it's/kiv.exe", "deliver", "nosuchid", "fromid"}},
      {"echo 'a  b'  'c'\t|  prog  ''  x", "a  b c", {"prog", "", "x"}},
      {"echo plain|prog", "plain", {"prog"}},
      {"echo '$HOME; `x` \"q\" | >' | prog", "$HOME; `x` \"q\" | >", {"prog"}},
      {"echo 'h\xc3\xa9' | C:/\xe5\xae\xb6/prog", "h\xc3\xa9", {"C:/\xe5\xae\xb6/prog"}},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE names the script in any failure, and ASSERT_TRUE ends the case before pipeline
    // is dereferenced.
    SCOPED_TRACE(c.script);
    const auto pipeline = parse_script(c.script);
    ASSERT_TRUE(pipeline.has_value());
    EXPECT_EQ(pipeline->text, c.text);
    EXPECT_EQ(pipeline->command, c.command);
  }
}

TEST(ParseScript, RefusesWhatBashWouldReadDifferently) {
  const std::string scripts[] = {
      "",
      "echo 'a'",
      "prog x",
      "cat 'a' | prog",
      "echo | prog",
      "echo 'a' |",
      "echo 'a' | ''",
      "echo 'a' | x | y",
      "echo 'a' | prog; rm -rf /",
      "echo 'a' | prog && other",
      "echo 'a' | prog > out",
      "echo 'a' | prog &",
      "echo $HOME | prog",
      "echo \"a\" | prog",
      "echo `a` | prog",
      "echo 'a' | prog *",
      "echo 'a' | ~/prog",
      "echo 'a' | prog # comment",
      "echo 'unterminated | prog",
      "echo -n 'a' | prog",
      "echo 'a'\n| prog",
      "echo 'a' | prog \\",
  };
  for (const auto& script : scripts) {
    EXPECT_FALSE(parse_script(script).has_value()) << script;
  }
}

}  // namespace
}  // namespace bash_standin
