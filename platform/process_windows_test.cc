/*
 * Tests the Windows process layer from two sides. The first side is the pure helpers that build
 * and split command lines, recognise batch files and build environment blocks. The second is
 * run_process itself, driven against a probe child whose first argument picks what it does: echo
 * its arguments, list its environment, exit with a given status, report its pipes, print text or
 * wait on an event. probe starts that child with arguments and environment overrides, and
 * split_zeros turns its zero-ended output back into strings. Threaded tests start children at once
 * to check what handles they inherit, and temporary directories with names cmd.exe reads as syntax
 * check launching and the refusal of batch files.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/command_line-windows.h"
#include "platform/environment_block-windows.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/temp_dir.h"
#include "platform/termination.h"
#include "platform/testing/probe_path-windows.h"
#include "platform/testing/scoped_env.h"
#include "platform/unique_handle-windows.h"
#include "platform/wide-windows.h"

namespace platform {
namespace {

// Starts the child found at test::child_probe_path with `args`, the first of which picks the
// probe's behaviour, and any environment overrides, and returns its exit code and captured output.
CommandResult probe(std::vector<std::string> args, EnvOverrides env = {}) {
  return run_process({test::child_probe_path(), std::move(args), std::move(env)});
}

// The zero-ended texts the probe writes.
std::vector<std::string> split_zeros(std::string_view bytes) {
  std::vector<std::string> parts;
  // Each piece up to a zero becomes one part, empty pieces included, so an empty argument
  // survives. A zero at the very end adds no trailing empty part, and text without a final zero
  // still yields its last part: "a\0\0b" gives "a", "", "b".
  while (!bytes.empty()) {
    const auto end = bytes.find('\0');
    parts.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return parts;
}

TEST(CommandLine, QuotesOnlyWhatTheParserWouldSplitOrUndo) {
  // The program is always quoted, while an argument is quoted only when it is empty or holds a
  // space, tab or quote. Backslashes stay single unless a quote follows them, where they are
  // doubled and the quote escaped. A quoted argument's trailing backslashes are doubled so its
  // closing quote stays a quote: `tail \` becomes `"tail \\"`, while an unquoted `end\` is left
  // alone.
  const std::pair<std::vector<std::string>, std::wstring_view> rows[] = {
      {{"prog", "plain", "a\\b"}, L"\"prog\" plain a\\b"},
      {{"C:\\with space\\p.exe", "x"}, L"\"C:\\with space\\p.exe\" x"},
      {{"C:\\k&dir\\k%PATH%\\p.exe", "x"}, L"\"C:\\k&dir\\k%PATH%\\p.exe\" x"},
      {{"C:\\dir\\", "x"}, L"\"C:\\dir\\\" x"},
      {{"prog", ""}, L"\"prog\" \"\""},
      {{"prog", "a b", "\tt"}, L"\"prog\" \"a b\" \"\tt\""},
      {{"prog", "say \"hi\""}, L"\"prog\" \"say \\\"hi\\\"\""},
      {{"prog", "end\\", "end\\\\ x"}, L"\"prog\" end\\ \"end\\\\ x\""},
      {{"prog", "a\\\"b", "tail \\"}, L"\"prog\" \"a\\\\\\\"b\" \"tail \\\\\""},
  };
  for (const auto& [argv, line] : rows)
    EXPECT_EQ(build_command_line(argv), line) << argv[1];
  // A quote in the program name cannot sit inside the quotes the program always gets, so the name
  // is refused.
  EXPECT_THROW(build_command_line({"bad\"name"}), Error);
}

// The suite reads its own arguments with split_command_line rather than
// through shell32; on lines that test each of its rules it must agree with
// CommandLineToArgvW, and it undoes what build_command_line makes.
TEST(CommandLine, SplitsAsCommandLineToArgvWDoes) {
  // Each line exercises one rule: runs of blanks, a quote glued to text, an empty argument,
  // backslashes before and away from quotes, doubled quotes, an unclosed quote and non-ASCII text.
  const std::wstring_view lines[] = {
      L"prog",
      L"prog a b",
      L"\"C:\\with space\\p.exe\" x  y\t z ",
      L"\"a b\"c d",
      L"C:\\dir\\p.exe \"\"",
      L"p a\\\\b \\\\\"c d\" \\\"e \\\\\\\"f\"",
      L"p \"a\"\"b\" \"\"\"\" \"x\"\"\"y\"\"\"\"z\"",
      L"p a\"b c\"d e",
      L"p \"tail \\\\\" end\\",
      L"p \"open to the end",
      L"p \u00e9\u4e2d \"\u00e9 \u4e2d\"",
  };
  for (const std::wstring_view line : lines) {
    int count = 0;
    // CommandLineToArgvW needs a zero-ended string, which a wstring_view does not promise.
    const std::wstring owned(line);
    wchar_t** wide = ::CommandLineToArgvW(owned.c_str(), &count);
    ASSERT_NE(wide, nullptr);
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i)
      expected.push_back(wide_to_wtf8(wide[i]));
    ::LocalFree(wide);
    EXPECT_EQ(split_command_line(line), expected) << wide_to_wtf8(line);
  }
  const std::vector<std::string> argv = {"C:\\p q\\r.exe", "",     "a b",   "x\\\"y",
                                         "tail \\",        "\"\"", "\u00e9"};
  EXPECT_EQ(split_command_line(build_command_line(argv)), argv);
}

TEST(CommandLine, BatchFilesAreToldByTheirExtensionAsTheSystemOpensThem) {
  // A .bat or .cmd ending in any case counts as a batch file, even when trailing dots and spaces
  // follow it, since the system drops those when opening a file; `.batch` and `.bat.exe` do not
  // count.
  const std::pair<std::wstring_view, bool> rows[] = {
      {L"C:\\d\\t.bat", true},
      {L"C:\\d\\T.CMD", true},
      {L"t.Bat", true},
      {L"C:\\d\\t.bat.", true},
      {L"C:\\d\\t.cmd . ", true},
      {L"C:\\d\\t.exe", false},
      {L"C:\\d\\t.batch", false},
      {L"C:\\d\\t.bat.exe", false},
      {L"bat", false},
      {L".bat", true},
      {L"", false},
  };
  for (const auto& [program, batch] : rows)
    EXPECT_EQ(runs_through_cmd(program), batch) << std::string(program.begin(), program.end());
}

TEST(EnvironmentBlock, IsSortedByNameIgnoringCaseAndEndsInTwoZeros) {
  // With no entries the block is still two zeros.
  EXPECT_EQ(environment_block({}), std::wstring(2, L'\0'));
  // As a worked order, `=C:` comes first, `AB` precedes `A_B`, and `PATH=x` and `Path=y`, equal
  // ignoring case, both stay. The length 46 counts each entry's ending zero plus the block's final
  // one; without it the wide string would stop at the first zero.
  const std::vector<std::string> entries = {"b=1", "PATH=x", "=C:=C:\\", "a=2",
                                            "_=3", "Path=y", "A_B=4",    "AB=5"};
  // Upper case: '_' (0x5F) sorts after the letters, '=' before them.
  EXPECT_EQ(environment_block(entries),
            std::wstring(L"=C:=C:\\\0a=2\0AB=5\0A_B=4\0b=1\0PATH=x\0Path=y\0_=3\0\0", 46));
}

TEST(RunProcess, ArgumentsRoundTripThroughTheChildsParser) {
  // The C runtime's parse (wmain's argv), then the suite's own reading of
  // its command line.
  std::vector<std::string> args = {
      "argv",
      "plain",
      "",
      "two words",
      "tab\there",
      "new\nline",
      "\"",
      "\"quoted\"",
      "a\\b",
      "trailing\\",
      "trailing two\\\\",
      "\\\"",
      "\\\\\"x\\\\",
      "\\\\server\\share\\",
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
      "' single ' quotes",
      "  ",
      "%PATH% ^& | < >",
  };
  // In each mode the probe writes back every argument after the mode, each ending in a zero, so
  // the expected list is `args` without its first element.
  for (const char* mode : {"argv", "arguments"}) {
    args[0] = mode;
    const auto result = probe(args);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(split_zeros(result.stdout_bytes),
              std::vector<std::string>(args.begin() + 1, args.end()))
        << mode;
  }
}

TEST(RunProcess, ExitStatusIsReadAsSigned32Bits) {
  // The probe exits with the hexadecimal status it is given, and the 32 bits are read as signed:
  // 0x80000000 becomes INT32_MIN and 0xFFFFFFFF becomes -1.
  const std::pair<std::string, std::int32_t> rows[] = {
      {"0", 0}, {"7", 7}, {"7FFFFFFF", INT32_MAX}, {"80000000", INT32_MIN}, {"FFFFFFFF", -1},
  };
  for (const auto& [status, code] : rows)
    EXPECT_EQ(probe({"exit", status}).exit_code, code) << status;
}

TEST(RunProcess, ACrashStatusIsToldByItsNtstatusName) {
  // The probe ends itself with ExitProcess(status), as a crash handler's
  // exit would report it.
  const std::pair<std::string, std::string> rows[] = {
      {"C0000005", "exited with status 0xC0000005 (STATUS_ACCESS_VIOLATION)"},
      {"C00000FD", "exited with status 0xC00000FD (STATUS_STACK_OVERFLOW)"},
      {"C0000409", "exited with status 0xC0000409 (STATUS_STACK_BUFFER_OVERRUN)"},
      {"C0000001", "exited with status 0xC0000001"},
      {"3", "exited with code 3"},
  };
  // Known crash statuses get their name after the hex value, an unknown one gets only the hex
  // value, and a small status reads as an exit code. signal stays 0 throughout.
  for (const auto& [status, text] : rows) {
    const CommandResult result = probe({"exit", status});
    EXPECT_EQ(result.signal, 0) << status;
    EXPECT_EQ(termination_text(result), text) << status;
  }
  EXPECT_EQ(probe({"exit", "C0000005"}).exit_code, static_cast<std::int32_t>(0xC0000005u));
}

TEST(RunProcess, ChildEnvironmentIsASortedBlockWithOverridesReplacingAnySpelling) {
  const ScopedEnv inherited("Golden_Kiv_Mixed", "old");
  const ScopedEnv kept("GOLDEN_KIV_KEPT", "k\xC3\xA9");
  const auto result =
      probe({"env"}, {{"GOLDEN_KIV_MIXED", "new"}, {"golden_kiv_added", "v=\xE2\x82\xAC"}});
  ASSERT_EQ(result.exit_code, 0);
  const auto entries = split_zeros(result.stdout_bytes);
  std::vector<std::string> ours;
  for (const auto& entry : entries) {
    // 11 is the length of `GOLDEN_KIV_`; matching through same_env_name also keeps the lower-case
    // added entry.
    const std::string prefix = entry.substr(0, 11);
    if (same_env_name(prefix, "GOLDEN_KIV_")) ours.push_back(entry);
  }
  // The override leaves a single MIXED entry with the new value, and the added value keeps its own
  // '='.
  EXPECT_EQ(ours, (std::vector<std::string>{"golden_kiv_added=v=\xE2\x82\xAC",
                                            "GOLDEN_KIV_KEPT=k\xC3\xA9", "GOLDEN_KIV_MIXED=new"}));
  // The override reached only the child; the suite's own variable still holds its value.
  EXPECT_EQ(get_env("Golden_Kiv_Mixed"), "old");
}

TEST(RunProcess, ChildrenStartedAtOnceHoldOnlyTheirOwnThreePipes) {
  // An inheritable pipe, as a careless library might leave one.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  // Both ends stay open, held by the UniqueHandles, while all the children start.
  ASSERT_TRUE(::CreatePipe(&read, &write, &inheritable, 0));
  const UniqueHandle careless_read(read);
  const UniqueHandle careless_write(write);

  constexpr int kThreads = 8;
  std::vector<std::string> counts(kThreads);
  {
    // The jthreads join when this vector is destroyed at the end of the block, so every count has
    // been written before it is checked.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&counts, i] { counts[i] = probe({"pipes"}).stdout_bytes.str(); });
  }
  // Each child sees only its own three pipes, neither the stray pipe above nor a sibling's.
  for (const auto& count : counts)
    EXPECT_EQ(count, "3");
}

TEST(RunProcess, AQuickChildsOutputEndsWhenItExitsNotWhenASlowOneStartedWithItDoes) {
  // The slow child runs until the quick child's run is over. Had it inherited
  // the quick child's pipe ends, that run could not end before the slow
  // child gave up waiting, which it reports with status 3.
  const std::wstring name = L"Local\\golden_kiv_probe_" + std::to_wstring(::GetCurrentProcessId());
  const UniqueHandle quick_done(::CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  ASSERT_TRUE(quick_done);
  std::string event_name(name.begin(), name.end());

  for (int round = 0; round < 5; ++round) {
    // The event is manual-reset and stays set from the previous round, so it is cleared before
    // each round.
    ASSERT_TRUE(::ResetEvent(quick_done.get()));
    std::mutex lock;
    std::condition_variable go;
    int ready = 0;
    // This is a two-party barrier: each thread waits until both have arrived, so the two launches
    // overlap.
    const auto start_together = [&] {
      std::unique_lock<std::mutex> guard(lock);
      ++ready;
      go.notify_all();
      go.wait(guard, [&] { return ready == 2; });
    };
    CommandResult quick;
    CommandResult slow;
    {
      std::jthread slow_thread([&] {
        start_together();
        slow = probe({"wait-event", event_name});
      });
      std::jthread quick_thread([&] {
        start_together();
        // The event is set only after the quick run has returned, that is, after its output has
        // ended.
        quick = probe({"say", "quick"});
        ::SetEvent(quick_done.get());
      });
    }
    EXPECT_EQ(quick.stdout_bytes, "quick");
    ASSERT_EQ(slow.exit_code, 0) << "the quick run ended only when the slow child did";
  }
}

TEST(RunProcess, LaunchErrorsCarryTheSystemsCode) {
  try {
    run_process({"C:\\no\\such\\dir\\tool.exe", {}, {}});
    FAIL();
  } catch (const Error& error) {
    // Either system code is accepted for a missing directory in an explicit path.
    EXPECT_EQ(error.kind(), ErrorKind::kNotFound);
    ASSERT_TRUE(error.os_code().has_value());
    EXPECT_TRUE(*error.os_code() == ERROR_PATH_NOT_FOUND ||
                *error.os_code() == ERROR_FILE_NOT_FOUND)
        << *error.os_code();
  }
  try {
    // A bare name fails in the program search, with the lookup's own message.
    run_process({"no-such-program-anywhere", {}, {}});
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kNotFound);
    EXPECT_EQ(error.message(), "program not found");
  }
}

TEST(RunProcess, AProgramPathWithForwardSlashesOrWithoutExeRuns) {
  std::string slashed = test::child_probe_path();
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  EXPECT_EQ(run_process({slashed, {"say", "fwd"}, {}}).stdout_bytes, "fwd");
  // Dropping the last four characters removes `.exe`, which the lookup adds back because that file
  // exists.
  const std::string bare = slashed.substr(0, slashed.size() - 4);
  EXPECT_EQ(run_process({bare, {"say", "no exe"}, {}}).stdout_bytes, "no exe");
}

// Directories whose names cmd.exe would read as its own syntax, and one a
// plain parser would split.
constexpr const char* kAwkwardDirectories[] = {"k&dir", "k%PATH%dir", "k^dir",
                                               "k,dir", "k dir",      "k!dir"};

TEST(RunProcess, AnExecutableRunsFromAnyDirectoryWithItsNameIntact) {
  const TempDir dir = TempDir::create();
  for (const char* name : kAwkwardDirectories) {
    const std::filesystem::path where = dir.path() / name;
    ASSERT_TRUE(::CreateDirectoryW(where.c_str(), nullptr)) << name;
    const std::filesystem::path copy = where / "probe.exe";
    ASSERT_TRUE(::CopyFileW(path_from_utf8(test::child_probe_path()).c_str(), copy.c_str(), TRUE))
        << name;
    const std::string program = path_to_utf8(copy);
    const auto named = run_process({program, {"program"}, {}});
    EXPECT_EQ(named.exit_code, 0) << name;
    // The path the probe reports for itself must equal the one it was started as, with the awkward
    // directory name untouched.
    EXPECT_EQ(named.stdout_bytes, program) << name;
    // `&` and `%PATH%` must arrive literally, not read as cmd.exe syntax.
    EXPECT_EQ(split_zeros(run_process({program, {"argv", "a&b", "%PATH%"}, {}}).stdout_bytes),
              (std::vector<std::string>{"a&b", "%PATH%"}))
        << name;
  }
}

TEST(RunProcess, ABatchFileIsRefusedAtLaunchWhateverItsDirectory) {
  const TempDir dir = TempDir::create();
  for (const char* name : kAwkwardDirectories) {
    const std::filesystem::path where = dir.path() / name;
    ASSERT_TRUE(::CreateDirectoryW(where.c_str(), nullptr)) << name;
    for (const char* file : {"tool.bat", "TOOL.CMD"}) {
      write_file(where / file, "@echo ran\r\n@exit /b 0\r\n");
      // The system drops trailing dots and spaces when opening a file, so `tool.bat.` and
      // `tool.bat ` still name the batch file and must be refused as well.
      for (const std::string suffix : {"", ".", " "}) {
        const std::string program = path_to_utf8(where / file) + suffix;
        try {
          const auto result = run_process({program, {"x"}, {}});
          ADD_FAILURE() << program << " ran, with status " << result.exit_code;
        } catch (const Error& error) {
          EXPECT_EQ(error.kind(), ErrorKind::kInvalidInput) << program;
          EXPECT_EQ(error.message(),
                    "a batch file cannot be run: cmd.exe would reinterpret its path and "
                    "arguments; give an executable (.exe) instead");
          EXPECT_EQ(error.path(), path_from_utf8(program));
        }
      }
    }
  }
}

TEST(RunProcess, BareNamesFindTheSystemsOwnPrograms) {
  // cmd.exe lives in the system directory, searched even with no PATH at all.
  const auto result = run_process({"cmd", {"/c", "exit 5"}, {{"PATH", ""}}});
  EXPECT_EQ(result.exit_code, 5);
}

}  // namespace
}  // namespace platform
