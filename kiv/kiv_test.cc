// The kiv tool checked through its command line, each test in a home of its
// own that does not exist until the tool makes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kiv/testing/test_support.h"

namespace kiv::test_support {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

constexpr char kNoOnline[] = "No online listeners. Pass --all to include offline.\n";

// What the golden files say a golden case's command gives. Wherever a step
// here is that command, or one of its shape, the test expects what they
// say, so that a change the golden files were blessed with is followed
// here too; what no golden file settles is the stand-in's own, in place.
int golden_exit_code(const std::string& key) {
  return std::stoi(read_file(fs::path(KIV_GOLDEN_DIR) / (key + ".exitcode")));
}

std::string golden_stdout(const std::string& key) {
  return read_file(fs::path(KIV_GOLDEN_DIR) / (key + ".stdout"));
}

// The golden case whose command a step has the shape of, if any.
std::optional<std::string> golden_key_of(const Args& args) {
  if (args.size() == 2 && args[0] == "setup") return "setup";
  if (args.size() == 3 && args[0] == "deliver") return "deliver";
  if (args == Args{"stop", "--all"}) return "stop_all";
  return std::nullopt;
}

// `list` with nothing online, as in golden_list_empty.
RunResult nothing_online() {
  return {golden_exit_code("list_empty"), golden_stdout("list_empty"), kNoOnline};
}

class KivTest : public ::testing::Test {
 protected:
  KivTest() { fs::create_directory(work_); }

  RunResult kiv(Args args, std::string input = "") { return kiv_in(home_, std::move(args), input); }

  RunResult kiv_in(const fs::path& home, Args args, std::string input = "") {
    return run(call(std::move(args), home, std::move(input)));
  }

  // kiv with `args` in `home`, started in the work directory.
  Invocation call(Args args, std::optional<fs::path> home, std::string input = "") const {
    return {KIV_PATH, std::move(args), std::move(home), std::move(input), work_};
  }

  // Runs a step the test builds on, failing the test if it does not succeed:
  // if it does not end as the golden files say its shape ends, or else with 0.
  void ok(Args args, std::string input = "") {
    const RunResult result = kiv(args, std::move(input));
    const std::optional<std::string> key = golden_key_of(args);
    ASSERT_EQ(result.exit_code, key ? golden_exit_code(*key) : 0)
        << ::testing::PrintToString(args) << " gave " << ::testing::PrintToString(result);
  }

  fs::path listener(const std::string& id) const { return home_ / "kivery" / id; }

  // The records in a listener's inbox, in the order of their names.
  std::vector<std::string> inbox(const std::string& id) const {
    std::vector<std::string> records;
    for (const auto& name : tree(listener(id) / "inbox")) {
      records.push_back(read_file(listener(id) / "inbox" / name));
    }
    return records;
  }

  // Whether the tool left the sandbox as it found it: no home made, nothing
  // written to the working directory.
  bool untouched() const { return tree(sandbox_.path()) == Args{"work"}; }

  TempDir sandbox_;
  const fs::path home_ = sandbox_.path() / "home";
  const fs::path work_ = sandbox_.path() / "work";
};

TEST_F(KivTest, SetupMakesListenerOnline) {
  EXPECT_EQ(kiv({"setup", "alpha"}), (RunResult{golden_exit_code("setup"), "", "READY:alpha\n"}));
  // The marker's temporary file must not be left beside it.
  EXPECT_EQ(tree(home_ / "kivery"), (Args{"alpha", "alpha/inbox", "alpha/ready", "alpha/tmp"}));
  EXPECT_TRUE(fs::is_regular_file(listener("alpha") / "ready"));
}

TEST_F(KivTest, SetupAgainKeepsInbox) {
  ok({"setup", "alpha"});
  ok({"deliver", "alpha", "bob"}, "hello");
  ok({"stop", "alpha"});

  EXPECT_EQ(kiv({"setup", "alpha"}), (RunResult{golden_exit_code("setup"), "", "READY:alpha\n"}));
  EXPECT_EQ(kiv({"setup", "alpha"}), (RunResult{golden_exit_code("setup"), "", "READY:alpha\n"}));
  EXPECT_EQ(inbox("alpha"), (Args{"From: bob\nhello"}));
  EXPECT_EQ(kiv({"list"}), (RunResult{0, "alpha\n", ""}));
}

TEST_F(KivTest, DeliverStoresWholeMessageWithSender) {
  ok({"setup", "alpha"});
  // Every byte value, NUL and line feeds included, and more than one read's
  // worth, so that nothing is lost or reinterpreted on the way.
  std::string large;
  for (int i = 0; i < (1 << 20); ++i)
    large += static_cast<char>(i % 256);

  EXPECT_EQ(kiv({"deliver", "alpha", "bob"}, large),
            (RunResult{golden_exit_code("deliver"), "", "SENT:alpha\n"}));
  EXPECT_EQ(kiv({"deliver", "alpha", "carol"}, ""),
            (RunResult{golden_exit_code("deliver"), "", "SENT:alpha\n"}));

  EXPECT_EQ(inbox("alpha"), (Args{"From: bob\n" + large, "From: carol\n"}));
  EXPECT_TRUE(fs::is_empty(listener("alpha") / "tmp"));
}

TEST_F(KivTest, DeliverToUnknownListenerCreatesNothing) {
  EXPECT_EQ(kiv({"deliver", "ghost", "bob"}, "lost?"),
            (RunResult{golden_exit_code("deliver_no_target"), "", "NO_PERCH:ghost\n"}));
  EXPECT_TRUE(untouched());
}

TEST_F(KivTest, DeliverToStoppedListenerIsRefused) {
  ok({"setup", "alpha"});
  ok({"deliver", "alpha", "bob"}, "kept");
  ok({"stop", "alpha"});

  EXPECT_EQ(kiv({"deliver", "alpha", "bob"}, "refused"), (RunResult{1, "", "NO_PERCH:alpha\n"}));
  EXPECT_EQ(inbox("alpha"), (Args{"From: bob\nkept"}));
}

TEST_F(KivTest, ConcurrentDeliveriesLoseNothing) {
  ok({"setup", "hub"});
  constexpr int kSenders = 20;
  std::multiset<std::string> expected;
  std::vector<Child> children;
  for (int i = 0; i < kSenders; ++i) {
    const std::string sender = "s" + std::to_string(i);
    // Large enough that each write takes several system calls.
    const std::string message = sender + ":" + std::string(200'000, static_cast<char>('a' + i));
    expected.insert("From: " + sender + "\n" + message);
    children.emplace_back(call({"deliver", "hub", sender}, home_, message));
  }
  for (auto& child : children) {
    EXPECT_EQ(child.wait(), (RunResult{golden_exit_code("deliver"), "", "SENT:hub\n"}));
  }

  const Args records = inbox("hub");
  EXPECT_EQ(std::multiset<std::string>(records.begin(), records.end()), expected);
  EXPECT_TRUE(fs::is_empty(listener("hub") / "tmp"));
}

TEST_F(KivTest, StopTakesListenerOfflineAndKeepsInbox) {
  ok({"setup", "alpha"});
  ok({"deliver", "alpha", "bob"}, "hello");

  EXPECT_EQ(kiv({"stop", "alpha"}), (RunResult{0, "", "STOPPED:alpha\n"}));
  EXPECT_FALSE(fs::exists(listener("alpha") / "ready"));
  EXPECT_EQ(inbox("alpha"), (Args{"From: bob\nhello"}));
  EXPECT_EQ(kiv({"list", "--all"}), (RunResult{0, "alpha (offline)\n", ""}));
}

TEST_F(KivTest, StopOfUnknownListenerCreatesNothing) {
  EXPECT_EQ(kiv({"stop", "ghost"}),
            (RunResult{golden_exit_code("stop_nonexistent"), "", "STOPPED:ghost\n"}));
  EXPECT_EQ(kiv({"stop", "--all"}), (RunResult{golden_exit_code("stop_all"), "", ""}));
  EXPECT_TRUE(untouched());
}

TEST_F(KivTest, ListShowsListenersSorted) {
  for (const char* id : {"charlie", "alpha", "bravo", "Zulu"})
    ok({"setup", id});
  ok({"stop", "bravo"});

  // Byte order: upper case before lower case.
  EXPECT_EQ(kiv({"list"}), (RunResult{0, "Zulu\nalpha\ncharlie\n", ""}));
  EXPECT_EQ(kiv({"list", "--all"}), (RunResult{0, "Zulu\nalpha\nbravo (offline)\ncharlie\n", ""}));
}

TEST_F(KivTest, ListWithNothingToShowKeepsStdoutEmpty) {
  EXPECT_EQ(kiv({"list"}), nothing_online());
  EXPECT_EQ(kiv({"list", "--all"}), (RunResult{0, "", "No listeners.\n"}));
  EXPECT_TRUE(untouched());

  ok({"setup", "alpha"});
  ok({"stop", "alpha"});
  EXPECT_EQ(kiv({"list"}), nothing_online());
}

TEST_F(KivTest, FullLifecycle) {
  ok({"setup", "bravo"});
  ok({"setup", "alpha"});
  ok({"setup", "charlie"});
  EXPECT_EQ(kiv({"deliver", "alpha", "bravo"}, "hi alpha"),
            (RunResult{golden_exit_code("deliver"), "", "SENT:alpha\n"}));
  EXPECT_EQ(kiv({"list"}), (RunResult{0, "alpha\nbravo\ncharlie\n", ""}));

  // charlie is stopped by hand, so stop --all neither stops nor records it.
  ok({"stop", "charlie"});
  EXPECT_EQ(kiv({"stop", "--all"}),
            (RunResult{golden_exit_code("stop_all"), "", "STOPPED:alpha\nSTOPPED:bravo\n"}));
  EXPECT_EQ(kiv({"list"}), nothing_online());
  EXPECT_EQ(kiv({"list", "--all"}),
            (RunResult{0, "alpha (offline)\nbravo (offline)\ncharlie (offline)\n", ""}));

  EXPECT_EQ(kiv({"session-resume"}), (RunResult{0, "", "READY:alpha\nREADY:bravo\n"}));
  EXPECT_EQ(kiv({"list"}), (RunResult{0, "alpha\nbravo\n", ""}));
  // The record is consumed by resuming.
  EXPECT_EQ(kiv({"session-resume"}), (RunResult{golden_exit_code("session_resume_empty"), "",
                                                "No stopped session to resume.\n"}));

  EXPECT_EQ(kiv({"cleanup-session"}), (RunResult{0, "", "REMOVED:charlie\n"}));
  EXPECT_EQ(kiv({"list", "--all"}), (RunResult{0, "alpha\nbravo\n", ""}));
  EXPECT_EQ(inbox("alpha"), (Args{"From: bravo\nhi alpha"}));

  // Nothing half-written is left anywhere in the state.
  for (const auto& path : tree(home_)) {
    EXPECT_NE(fs::path(path).filename().string().front(), '.') << path;
  }
}

TEST_F(KivTest, StopAllWithNothingOnlineKeepsEarlierRecord) {
  ok({"setup", "alpha"});
  ok({"stop", "--all"});
  EXPECT_EQ(kiv({"stop", "--all"}), (RunResult{golden_exit_code("stop_all"), "", ""}));
  EXPECT_EQ(kiv({"session-resume"}), (RunResult{0, "", "READY:alpha\n"}));
}

TEST_F(KivTest, SessionResumeUsesLastStopAll) {
  ok({"setup", "alpha"});
  ok({"stop", "--all"});
  ok({"setup", "bravo"});
  ok({"stop", "--all"});

  EXPECT_EQ(kiv({"session-resume"}), (RunResult{0, "", "READY:bravo\n"}));
  EXPECT_EQ(kiv({"list", "--all"}), (RunResult{0, "alpha (offline)\nbravo\n", ""}));
}

TEST_F(KivTest, SessionResumeDoesNotRecreateRemovedListeners) {
  ok({"setup", "alpha"});
  ok({"setup", "bravo"});
  ok({"stop", "--all"});
  ok({"setup", "bravo"});
  ok({"cleanup-session"});  // removes alpha, offline since stop --all
  ok({"stop", "bravo"});

  EXPECT_EQ(kiv({"session-resume"}),
            (RunResult{0, "", "kiv: not resuming 'alpha': it no longer exists\nREADY:bravo\n"}));
  EXPECT_FALSE(fs::exists(listener("alpha")));
  EXPECT_EQ(kiv({"list"}), (RunResult{0, "bravo\n", ""}));
}

TEST_F(KivTest, SessionResumeIgnoresRecordEntriesThatAreNotIds) {
  ok({"setup", "alpha"});
  ok({"stop", "--all"});
  // A record edited by hand to point outside the state directory.
  std::ofstream(home_ / "kivery" / ".stopped-session", std::ios::binary) << "../escape\nalpha\n";

  const RunResult result = kiv({"session-resume"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.err.find("'../escape'"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(home_ / "escape"));
  EXPECT_EQ(kiv({"list"}), (RunResult{0, "alpha\n", ""}));
}

TEST_F(KivTest, SessionResumeWithNothingRecorded) {
  EXPECT_EQ(kiv({"session-resume"}), (RunResult{golden_exit_code("session_resume_empty"), "",
                                                "No stopped session to resume.\n"}));
  EXPECT_TRUE(untouched());
}

TEST_F(KivTest, CleanupSessionRemovesOnlyOfflineListeners) {
  ok({"setup", "alpha"});
  ok({"setup", "bravo"});
  ok({"deliver", "bravo", "alpha"}, "gone with bravo");
  ok({"stop", "bravo"});

  EXPECT_EQ(kiv({"cleanup-session"}), (RunResult{0, "", "REMOVED:bravo\n"}));
  EXPECT_EQ(tree(home_ / "kivery"), (Args{"alpha", "alpha/inbox", "alpha/ready", "alpha/tmp"}));
}

TEST_F(KivTest, CleanupSessionOnAbsentStateCreatesNothing) {
  const RunResult result = kiv({"cleanup-session"});
  EXPECT_EQ(result.exit_code, golden_exit_code("cleanup_session_empty"));
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(untouched());
}

// Paths reach kiv as bytes on POSIX and as UTF-16 on Windows; either way a
// home whose name is not ASCII holds the state, and messages name it intact.
TEST_F(KivTest, HomeOutsideAsciiIsUsedAndNamedIntact) {
  const std::string name = "h\xc3\xa9me \xe5\xae\xb6 \xf0\x9f\x8f\xa0";
  const fs::path home = sandbox_.path() / utf8_path(name);
  EXPECT_EQ(kiv_in(home, {"setup", "alpha"}), (RunResult{0, "", "READY:alpha\n"}));
  EXPECT_TRUE(fs::is_regular_file(home / "kivery" / "alpha" / "ready"));
  EXPECT_EQ(kiv_in(home, {"list"}), (RunResult{0, "alpha\n", ""}));

  // A file where the state directory belongs: the error names the path.
  const fs::path blocked = sandbox_.path() / utf8_path(name + " file");
  std::ofstream(blocked).put('x');
  const RunResult result = kiv_in(blocked, {"setup", "alpha"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("cannot create directory '" + path_utf8(blocked) + "'"),
            std::string::npos)
      << result.err;
}

TEST_F(KivTest, IdsOutsideTheAllowedSetAreRefused) {
  const Args bad_ids = {
      "",          "../x",     "../../escape",      "a/b", "/abs", ".", "..", "a.b", "a b", "tab\t",
      "new\nline", "\xc3\xa4", std::string(65, 'a')};
  for (const auto& id : bad_ids) {
    for (const Args& args : {Args{"setup", id}, Args{"deliver", id, "bob"},
                             Args{"deliver", "alpha", id}, Args{"stop", id}}) {
      SCOPED_TRACE(::testing::PrintToString(args));
      const RunResult result = kiv(args, "message");
      EXPECT_EQ(result.exit_code, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find("invalid"), std::string::npos) << result.err;
      EXPECT_TRUE(untouched());
    }
  }
}

TEST_F(KivTest, IdsInsideTheAllowedSetAreAccepted) {
  const Args good_ids = {"a", "Z", "7", "_", "-", "a-b_C9", std::string(64, 'x')};
  std::string listed;
  for (const auto& id : good_ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(kiv({"setup", id}), (RunResult{0, "", "READY:" + id + "\n"}));
    EXPECT_EQ(kiv({"deliver", id, id}, "x"), (RunResult{0, "", "SENT:" + id + "\n"}));
  }
  std::set<std::string> sorted(good_ids.begin(), good_ids.end());
  for (const auto& id : sorted)
    listed += id + "\n";
  EXPECT_EQ(kiv({"list"}), (RunResult{0, listed, ""}));
}

TEST_F(KivTest, MissingHomeIsRefused) {
  const std::vector<Args> commands = {
      {"setup", "alpha"}, {"deliver", "alpha", "bob"}, {"stop", "alpha"},  {"stop", "--all"},
      {"list"},           {"list", "--all"},           {"session-resume"}, {"cleanup-session"}};
  for (const auto& home : {std::optional<fs::path>(), std::optional<fs::path>("")}) {
    for (const auto& args : commands) {
      SCOPED_TRACE(::testing::PrintToString(args) + (home ? " QEL_HOME empty" : " QEL_HOME unset"));
      const RunResult result = run(call(args, home, "message"));
      EXPECT_EQ(result.exit_code, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find("QEL_HOME"), std::string::npos) << result.err;
      EXPECT_TRUE(untouched());
    }
  }
}

TEST_F(KivTest, BadCommandLinesShowUsage) {
  struct Case {
    Args args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "no command given"},
      {{"foobar"}, "unknown command 'foobar'"},
      {{"Setup", "alpha"}, "unknown command 'Setup'"},
      {{"setup"}, "wrong number of arguments for 'setup'"},
      {{"setup", "alpha", "bravo"}, "wrong number of arguments for 'setup'"},
      {{"deliver", "alpha"}, "wrong number of arguments for 'deliver'"},
      {{"deliver", "alpha", "bob", "carol"}, "wrong number of arguments for 'deliver'"},
      {{"stop"}, "wrong number of arguments for 'stop'"},
      {{"stop", "--all", "alpha"}, "wrong number of arguments for 'stop'"},
      {{"list", "--bogus"}, "unknown option '--bogus' for 'list'"},
      {{"list", "--all", "--all"}, "wrong number of arguments for 'list'"},
      {{"session-resume", "now"}, "wrong number of arguments for 'session-resume'"},
      {{"cleanup-session", "now"}, "wrong number of arguments for 'cleanup-session'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult result = kiv(c.args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("kiv: " + c.message)) << result.err;
    EXPECT_NE(result.err.find("\nUsage: "), std::string::npos) << result.err;
    EXPECT_TRUE(untouched());
  }
}

TEST_F(KivTest, HelpPrintsUsageToStdout) {
  const RunResult help = kiv({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: ")) << help.out;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(kiv({"-h"}), help);
  // The same text the errors show, so both stay in step.
  EXPECT_NE(kiv({"foobar"}).err.find(help.out), std::string::npos);
}

// Each golden key with the steps that lead up to it in a fresh home.
struct GoldenCase {
  std::string key;
  std::vector<Args> before;
  Args command;
  std::string input;
};

const std::vector<GoldenCase>& golden_cases() {
  static const std::vector<GoldenCase> cases = {
      {"cleanup_session_empty", {}, {"cleanup-session"}, ""},
      {"deliver", {{"setup", "perch"}}, {"deliver", "perch", "sender"}, "hello"},
      {"deliver_no_target", {}, {"deliver", "perch", "sender"}, "hello"},
      {"list_empty", {}, {"list"}, ""},
      {"session_resume_empty", {}, {"session-resume"}, ""},
      {"setup", {}, {"setup", "perch"}, ""},
      {"stop_all", {}, {"stop", "--all"}, ""},
      {"stop_nonexistent", {}, {"stop", "ghost"}, ""},
      {"unknown_cmd", {}, {"foobar"}, ""},
  };
  return cases;
}

TEST_F(KivTest, GoldenFilesAgreeWithTool) {
  const fs::path golden = KIV_GOLDEN_DIR;
  for (const auto& c : golden_cases()) {
    SCOPED_TRACE(c.key);
    const fs::path home = sandbox_.path() / c.key;
    for (const auto& step : c.before) {
      const std::optional<std::string> key = golden_key_of(step);
      ASSERT_EQ(kiv_in(home, step).exit_code, key ? golden_exit_code(*key) : 0);
    }
    const RunResult result = kiv_in(home, c.command, c.input);

    const std::string exitcode = read_file(golden / (c.key + ".exitcode"));
    EXPECT_EQ(exitcode, std::to_string(result.exit_code) + "\n");
    if (fs::exists(golden / (c.key + ".stdout"))) {
      EXPECT_EQ(read_file(golden / (c.key + ".stdout")), result.out);
    }
    // Standard error has no golden file: its markers are the suite's own
    // checks, which the golden/ ctest entries run against this tool.
  }
}

TEST(KivGolden, EveryGoldenFileHasACase) {
  std::set<std::string> cased;
  for (const auto& c : golden_cases())
    cased.insert(c.key);
  std::set<std::string> keys;
  for (const auto& entry : fs::directory_iterator(KIV_GOLDEN_DIR)) {
    keys.insert(entry.path().stem().string());
  }
  EXPECT_EQ(keys, cased);
  EXPECT_TRUE(fs::exists(fs::path(KIV_GOLDEN_DIR) / "list_empty.stdout"));
}

}  // namespace
}  // namespace kiv::test_support
