// A failed case's reproduction block pasted into cmd.exe as a user pastes
// it: typed into the console an interactive cmd.exe reads, one key at a
// time, each line ended by Enter. The runs it makes are the case's, in one
// home of its own with the settings file's bytes, and the user's shell is
// left as it was.
//
// The test needs a console: under wine it runs with a terminal for one
// (suite/testing/with_terminal.py); on Windows it makes one when it has none.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include "platform/environment_block-windows.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/unique_handle-windows.h"
#include "platform/wide-windows.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {
namespace {

using platform::UniqueHandle;
using ::testing::HasSubstr;

constexpr const char* kAllRan =
    "every run ended as the case judges it; what the tool wrote is above\n";

// The user's shell before the paste and after it: a variable of its own,
// then what it holds, its last status, and whether the block's variables
// reached it (an unset one stays as typed).
constexpr const char* kBefore = "set USER_OWN=kept as it was\n";
constexpr const char* kAfter = "echo:user's shell: [%USER_OWN%] [%errorlevel%] [%GK_HOME%]\n";
std::string user_shell_after(int status) {
  return "user's shell: [kept as it was] [" + std::to_string(status) + "] [%GK_HOME%]\n";
}

// The console this process reads, for writing what a paste types into it.
UniqueHandle console_input() {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto open = [&] {
    return UniqueHandle(::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                      0, nullptr));
  };
  UniqueHandle input = open();
  if (!input && ::AllocConsole()) input = open();
  return input;
}

// The key presses of a paste of `text`: each character as its own key, a
// line feed as Enter.
std::vector<INPUT_RECORD> keys_of(const std::string& text) {
  std::vector<INPUT_RECORD> keys;
  for (wchar_t c : platform::wtf8_to_wide(text)) {
    if (c == L'\n') c = L'\r';
    INPUT_RECORD key{};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = TRUE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
    key.Event.KeyEvent.uChar.UnicodeChar = c;
    keys.push_back(key);
    key.Event.KeyEvent.bKeyDown = FALSE;
    keys.push_back(key);
  }
  return keys;
}

struct Pasted {
  // What cmd.exe and the programs it ran wrote, less the carriage returns
  // and the user's shell's prompts.
  std::string out;
  // The user's shell's exit status, once its own `exit` ended it.
  DWORD status = STILL_ACTIVE;
};

class CmdPasteTest : public SuiteTest {
 protected:
  // The lines typed into an interactive cmd.exe (the user's shell), with
  // the environment the suite's run had, after kBefore and followed by
  // kAfter and the user's own `exit`.
  Pasted paste(const std::string& lines) const {
    Pasted pasted;
    const UniqueHandle input = console_input();
    if (!input) {
      ADD_FAILURE() << "no console to type into (" << ::GetLastError()
                    << "); under wine, run the test under suite/testing/with_terminal.py";
      return pasted;
    }
    if (!::FlushConsoleInputBuffer(input.get())) {
      ADD_FAILURE() << "the console's input could not be emptied: " << ::GetLastError();
      return pasted;
    }
    const std::vector<INPUT_RECORD> keys =
        keys_of(std::string(kBefore) + lines + kAfter + "exit\n");
    DWORD written = 0;
    if (!::WriteConsoleInputW(input.get(), keys.data(), static_cast<DWORD>(keys.size()),
                              &written) ||
        written != keys.size()) {
      ADD_FAILURE() << "the keys could not be typed: " << ::GetLastError();
      return pasted;
    }

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) {
      ADD_FAILURE() << "no pipe: " << ::GetLastError();
      return pasted;
    }
    UniqueHandle reader(read_end);
    UniqueHandle writer(write_end);
    if (!::SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0)) {
      ADD_FAILURE() << "the pipe's end could not be kept: " << ::GetLastError();
      return pasted;
    }

    // cmd.exe and what it runs end with the job, should the paste hang.
    UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job || !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                           sizeof limits)) {
      ADD_FAILURE() << "no job: " << ::GetLastError();
      return pasted;
    }
    // cmd.exe inherits the console's input and the pipe, nothing else.
    HANDLE inherited[] = {input.get(), writer.get()};
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size) ||
        !::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                     sizeof inherited, nullptr, nullptr)) {
      ADD_FAILURE() << "no attribute list: " << ::GetLastError();
      return pasted;
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.get();
    startup.StartupInfo.hStdOutput = writer.get();
    startup.StartupInfo.hStdError = writer.get();
    startup.lpAttributeList = attributes;
    std::wstring environment = platform::environment_block(
        platform::merge_environment(platform::environment_entries(), run_environment()));
    std::wstring command = L"cmd.exe /d";
    const std::wstring directory = scratch().native();
    PROCESS_INFORMATION info{};
    const BOOL started = ::CreateProcessW(
        nullptr, command.data(), nullptr, nullptr, TRUE,
        CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED,
        environment.data(), directory.c_str(), &startup.StartupInfo, &info);
    ::DeleteProcThreadAttributeList(attributes);
    if (!started) {
      ADD_FAILURE() << "cmd.exe did not start: " << ::GetLastError();
      return pasted;
    }
    const UniqueHandle process(info.hProcess);
    const UniqueHandle thread(info.hThread);
    if (!::AssignProcessToJobObject(job.get(), process.get())) {
      ADD_FAILURE() << "cmd.exe is in no job: " << ::GetLastError();
      ::TerminateProcess(process.get(), 1);
      return pasted;
    }
    if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
      ADD_FAILURE() << "cmd.exe could not be resumed: " << ::GetLastError();
      return pasted;
    }
    writer.reset();

    std::string out;
    std::thread drain([&] {
      char buffer[4096];
      DWORD n = 0;
      while (::ReadFile(reader.get(), buffer, sizeof buffer, &n, nullptr) && n > 0)
        out.append(buffer, n);
    });
    if (::WaitForSingleObject(process.get(), 120000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "cmd.exe did not end: the paste left it waiting for more";
    }
    // Ends whatever still holds the pipe, and cmd.exe should it hang.
    job.reset();
    drain.join();
    if (!::GetExitCodeProcess(process.get(), &pasted.status)) {
      ADD_FAILURE() << "cmd.exe's status could not be read: " << ::GetLastError();
    }
    std::erase(out, '\r');
    // The user's shell, its echo on, writes a blank line and its prompt (the
    // working directory) before each line it reads: between what the lines
    // before and after wrote.
    const std::string prompt = "\n" + platform::path_to_utf8(scratch()) + ">";
    for (auto at = out.find(prompt); at != std::string::npos; at = out.find(prompt, at))
      out.erase(at, prompt.size());
    pasted.out = std::move(out);
    return pasted;
  }

  // Whether each call was made in one home, which then goes.
  static void expect_one_home_and_remove_it(const std::vector<ToolCall>& calls) {
    ASSERT_FALSE(calls.empty());
    const std::string home = calls.front().values("HOME").at(0);
    for (const ToolCall& call : calls)
      EXPECT_EQ(call.values("HOME").at(0), home);
    fs::remove_all(platform::path_from_utf8(home));
  }
};

// Each case's block, from a run where every call fails, makes the calls the
// case made, in one home of its own, with the settings file's bytes, the
// input and the variables the case gave (the home rebased), and stops where
// the case stopped; the user's shell keeps its variables, gets none of the
// block's, and reads the block's status.
TEST_F(CmdPasteTest, EachCasesBlockMakesTheCallsTheCaseMadeInOneHomeOfItsOwn) {
  write_behaviour(default_tool(), {"exit * 99"});
  for (const std::string& name : case_names()) {
    SCOPED_TRACE(name);
    FailedCase failed;
    ASSERT_NO_FATAL_FAILURE(run_failing_case(failed, name));
    const std::vector<ToolCall>& by_suite = failed.calls;
    ASSERT_FALSE(by_suite.empty());
    const std::string& block = failed.block;

    clear_tool_calls();
    const Pasted pasted = paste(block);
    EXPECT_EQ(pasted.status, 0u) << pasted.out;
    EXPECT_THAT(pasted.out, HasSubstr("exit status: 99\nstopped: run " +
                                      std::to_string(by_suite.size()) + " did not exit with "));
    EXPECT_THAT(pasted.out, HasSubstr(user_shell_after(1)));
    const std::vector<ToolCall> by_hand = tool_calls();
    ASSERT_NO_FATAL_FAILURE(expect_made_again(by_suite, by_hand, pasted.out));
    expect_one_home_and_remove_it(by_hand);
  }
}

// golden_deliver's block holds every run of its contract, however early
// the case stopped: with a good tool it makes them all, in one home; with a
// failing one it stops where the case fails, and says which run.
TEST_F(CmdPasteTest, DeliversBlockReproducesTheCaseWithAGoodToolAndAFailingOne) {
  std::vector<std::string> every_call;
  for (const CaseCall& call : calls_of("golden_deliver"))
    every_call.push_back("kiv " + call.args);

  // Cut short at its first run: a KIV_BINARY that does not start.
  const fs::path absent = scratch() / "absent" / program_file_name("kiv");
  FailedCase first;
  ASSERT_NO_FATAL_FAILURE(
      run_failing_case(first, "golden_deliver", {{"KIV_BINARY", platform::path_to_utf8(absent)}}));
  const std::string& unstarted = first.block;
  write_behaviour(default_tool(), {"exit deliver 3"});
  FailedCase failing;
  ASSERT_NO_FATAL_FAILURE(run_failing_case(failing, "golden_deliver"));
  const std::string& block = failing.block;

  // The failing tool: the case's first two runs, and the stop.
  clear_tool_calls();
  const Pasted stopped = paste(block);
  EXPECT_THAT(stopped.out, HasSubstr("exit status: 3\nstopped: run 2 did not exit with 0, the "
                                     "golden exit code\n"));
  EXPECT_THAT(stopped.out, HasSubstr(user_shell_after(1)));
  EXPECT_EQ(tool_commands(), std::vector<std::string>(every_call.begin(), every_call.end() - 1));
  expect_one_home_and_remove_it(tool_calls());

  // Cut short at its start, the block stops at the first run and starts
  // nothing.
  clear_tool_calls();
  const Pasted not_started = paste(unstarted);
  EXPECT_THAT(not_started.out, HasSubstr("stopped: run 1 did not start: no program at " +
                                         platform::path_to_utf8(absent)));
  EXPECT_THAT(not_started.out, HasSubstr(user_shell_after(1)));
  EXPECT_TRUE(tool_calls().empty());

  // The good tool, through the block of the same run and of the one cut
  // short at its start (whose tool is there now): every run of the
  // contract, in one home.
  write_behaviour(default_tool(), {});
  install_tool(absent);
  for (const std::string* text : {&block, &unstarted}) {
    clear_tool_calls();
    const Pasted good = paste(*text);
    EXPECT_THAT(good.out, HasSubstr(std::string(kAllRan) + user_shell_after(0)));
    EXPECT_EQ(tool_commands(), every_call);
    expect_one_home_and_remove_it(tool_calls());
  }
}

// -1 is what a tool's `return -1` exits with, and cmd.exe shows statuses
// signed: a golden -1 is met by it, and a crash's status is shown as the
// number it is.
TEST_F(CmdPasteTest, StatusesAreComparedAsCmdShowsThem) {
  write_golden("stop_all.exitcode", "-1\n");
  write_behaviour(default_tool(), {"exit stop 5"});
  FailedCase failed;
  ASSERT_NO_FATAL_FAILURE(run_failing_case(failed, "golden_stop_all"));
  const std::string& block = failed.block;
  EXPECT_THAT(block, HasSubstr("the case wants exit code -1, as stop_all.exitcode holds it"));

  clear_tool_calls();
  write_behaviour(default_tool(), {"exit stop -1"});
  const Pasted minus_one = paste(block);
  EXPECT_THAT(minus_one.out,
              HasSubstr("exit status: -1\n" + std::string(kAllRan) + user_shell_after(0)));
  expect_one_home_and_remove_it(tool_calls());

  clear_tool_calls();
  write_behaviour(default_tool(), {crash_of("stop").behaviour});
  const Pasted crashed = paste(block);
  EXPECT_THAT(crashed.out,
              HasSubstr("exit status: " + std::to_string(static_cast<std::int32_t>(0xC0000005u)) +
                        "\nstopped: run 1 did not exit with -1"));
  expect_one_home_and_remove_it(tool_calls());
}

// Tools in directories whose names cmd.exe reads as its own, or that are
// not ASCII: the block runs exactly the tool named, with its variables and
// the settings file as the case had them, and writes no file of its own;
// the console's code page is as it was. A tool path with a line break
// cannot be typed into one line, and gets no block.
TEST_F(CmdPasteTest, HostilePathsRunExactlyTheToolNamed) {
  // Wine's cmd.exe expands %NAME% of a variable that is set even with its
  // carets (Windows' does not), so the % names none.
  const std::vector<std::string> hostile = {
      "k&d %NO_SUCH_VARIABLE% (x) ^a !b",
      "semi;colon,comma=equals 'quote' &mkdir pwned",
      "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87",
  };
  const UINT code_page = ::GetConsoleCP();
  const UINT output_code_page = ::GetConsoleOutputCP();
  for (const std::string& dir : hostile) {
    SCOPED_TRACE(dir);
    const fs::path tool =
        install_tool(scratch() / platform::path_from_utf8(dir) / program_file_name("kiv"));
    write_behaviour(tool, {"exit stop 5"});
    FailedCase failed;
    ASSERT_NO_FATAL_FAILURE(run_failing_case(failed, "golden_stop_all",
                                             {{"KIV_BINARY", platform::path_to_utf8(tool)}}));
    const std::vector<ToolCall>& by_suite = failed.calls;
    ASSERT_EQ(by_suite.size(), 1u);
    const std::string& block = failed.block;

    clear_tool_calls();
    const Pasted pasted = paste(block);
    EXPECT_THAT(pasted.out, HasSubstr("exit status: 5\nstopped: run 1")) << block;
    const std::vector<ToolCall> by_hand = tool_calls();
    ASSERT_EQ(by_hand.size(), 1u) << block << pasted.out;
    const ToolCall& call = by_hand[0];
    EXPECT_EQ(call.command, "kiv stop --all");
    EXPECT_EQ(call.values("KIV"), by_suite[0].values("KIV"));
    EXPECT_EQ(call.values("LIVE"), by_suite[0].values("LIVE"));
    EXPECT_EQ(call.settings, by_suite[0].settings);
    EXPECT_EQ(::GetConsoleCP(), code_page);
    EXPECT_EQ(::GetConsoleOutputCP(), output_code_page);
    expect_one_home_and_remove_it(by_hand);
    EXPECT_FALSE(fs::exists(scratch() / "pwned"));
    fs::remove_all(tool.parent_path());
  }

  const SuiteRun broken = run_suite({"--exact", "golden_stop_all"},
                                    {{"KIV_BINARY", platform::path_to_utf8(scratch()) + "\\a\nb"}});
  ASSERT_EQ(broken.status, 101);
  EXPECT_THAT(broken.out, ::testing::Not(HasSubstr("to reproduce the case by hand")));
}

}  // namespace
}  // namespace suite::e2e
