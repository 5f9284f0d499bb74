#include "platform/shell_line.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/temp_dir.h"
#include "platform/testing/probe_path-windows.h"
#include "platform/unique_handle-windows.h"
#include "platform/wide-windows.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(ShellLine, QuotesTheProgramAndEscapesWhatCmdReads) {
  EXPECT_EQ(
      shell_line({}, std::vector<std::string>{"C:\\b\\golden_kiv.exe", "--exact", "golden_setup"}),
      "\"C:\\b\\golden_kiv.exe\" --exact golden_setup");
  EXPECT_EQ(shell_line({{"KIV_BINARY", "C:\\k&d\\%PATH%\\kiv.exe"}},
                       std::vector<std::string>{"C:\\a b\\%x%\\g.exe"}),
            "set KIV_BINARY=C:\\k^&d\\^%PATH^%\\kiv.exe&& \"C:\\a b\\\\\"^%\"x\"^%\"\\g.exe\"");
}

// cmd.exe ends the line at a break, so no line is made that would run what
// follows one.
TEST(ShellLine, MakesNoLineForCmdWhenAWordOrValueHoldsALineBreak) {
  const std::vector<std::string> texts = {"a\ncalc", "a\rcalc", std::string("a\0calc", 6)};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(shell_line({{"KIV_BINARY", text}}, std::vector<std::string>{"C:\\g.exe"}), "");
    EXPECT_EQ(shell_line({}, std::vector<std::string>{"C:\\g.exe", "--exact", text}), "");
  }
  EXPECT_NE(shell_line({{"KIV_BINARY", "a calc"}}, std::vector<std::string>{"C:\\g.exe"}), "");
}

// What cmd.exe's child writes when cmd.exe reads `line` as a typed line
// (cmd /s /c "LINE" takes the line between the outer quotes as it is).
std::string run_in_cmd(const std::string& line, const fs::path& out_file) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle out(::CreateFileW(out_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (out.get() == INVALID_HANDLE_VALUE) return "cannot open the output file";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out.get();
  startup.hStdError = out.get();
  std::wstring command = L"cmd.exe /d /s /c \"" + wtf8_to_wide(line) + L"\"";
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &info)) {
    return "cannot start cmd.exe";
  }
  const UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);
  if (::WaitForSingleObject(info.hProcess, 60000) != WAIT_OBJECT_0) return "cmd.exe hung";
  out = UniqueHandle();
  return read_file(out_file);
}

// The line as a user pastes it into cmd.exe: the program in a directory of
// cmd's own characters, a variable holding them too, and each reaches the
// program as it was. Wine's cmd.exe takes the carets away before it expands
// variables, so a %NAME% of a variable that is set would expand there,
// where Windows' keeps it; a name that is no variable tells the % apart
// from its caret on both. So does a % in the program's path, which wine's
// cmd.exe does not read at all.
TEST(ShellLine, CmdReadsBackTheProgramItsArgumentsAndTheVariable) {
  const TempDir scratch = TempDir::create();
  const std::string awkward = "k&d %NO_SUCH_VARIABLE% (x) ^a";
  const fs::path dir = scratch.path() / L"k&d (x) ^a";
  fs::create_directories(dir);
  const fs::path probe = dir / L"child_probe.exe";
  fs::copy_file(wtf8_to_wide(test::child_probe_path()), probe);
  const std::string program = wide_to_wtf8(probe.native());

  const std::string args_out =
      run_in_cmd(shell_line({{"KIV_BINARY", awkward}},
                            std::vector<std::string>{program, "argv", "--exact", "golden_setup"}),
                 scratch.path() / L"args");
  EXPECT_EQ(args_out, std::string("--exact\0golden_setup\0", 21));

  const std::string env_out =
      run_in_cmd(shell_line({{"KIV_BINARY", awkward}}, std::vector<std::string>{program, "env"}),
                 scratch.path() / L"env");
  EXPECT_NE(env_out.find(std::string("\0KIV_BINARY=", 12) + awkward + '\0'), std::string::npos)
      << env_out;
}

}  // namespace
}  // namespace platform
