/*
 * Tests the Windows find_program against a fake file system from only(), whose exact string match
 * compares paths as written, with no case folding or trimming. failure_of returns the kind and
 * message of the error a search throws. The search-list and default-check tests compare against
 * the real suite, system and Windows directories, read through GetModuleFileNameW and wide_query.
 */
#include "platform/program_lookup.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <set>
#include <string_view>

#include "platform/error.h"
#include "platform/wide-windows.h"

namespace platform {
namespace {

// A file system that holds exactly the listed files.
IsRunnable only(std::set<std::string> files) {
  return [files = std::move(files)](const std::string& path) { return files.contains(path); };
}

struct Failure {
  ErrorKind kind;
  std::string message;
};

Failure failure_of(std::string_view program, std::span<const std::string> list,
                   const IsRunnable& is_runnable) {
  try {
    find_program(program, list, is_runnable);
  } catch (const Error& error) {
    return {error.kind(), error.message()};
  }
  ADD_FAILURE() << "no error for '" << program << "'";
  // This is reached only when the search returned instead of throwing.
  return {ErrorKind::kOther, ""};
}

TEST(FindProgram, RejectsProgramsWithoutFileName) {
  const std::vector<std::string> list = {"C:\\bin"};
  // Each program ends in either separator, including mixed forms such as "a/b\".
  for (const std::string_view program : {"", "\\", "/", "dir\\", "C:\\tools/", "a/b\\"}) {
    const auto failure = failure_of(program, list, only({"C:\\bin\\bash.exe"}));
    EXPECT_EQ(failure.kind, ErrorKind::kInvalidInput) << program;
    EXPECT_EQ(failure.message, "program path has no file name");
  }
}

TEST(FindProgram, PathsWithASeparatorGetExeOnlyWhenThatFileExists) {
  const std::vector<std::string> list = {"C:\\bin"};
  const auto files = only({"C:\\r\\kiv.exe", "rel/kiv.exe", "C:\\r\\x.txt.exe"});
  // A separator means no search. "x.txt" still gets .exe because that file exists, while "KIV.EXE"
  // and "missing.ExE" already end in .exe and are returned without a check.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"C:\\r\\kiv", "C:\\r\\kiv.exe"},
      {"rel/kiv", "rel/kiv.exe"},
      {"C:\\r\\kiv.exe", "C:\\r\\kiv.exe"},
      {"C:\\r\\KIV.EXE", "C:\\r\\KIV.EXE"},
      {"C:\\r\\missing.ExE", "C:\\r\\missing.ExE"},
      {"C:\\r\\missing", "C:\\r\\missing"},
      {"C:\\r\\x.txt", "C:\\r\\x.txt.exe"},
      {".\\bash", ".\\bash"},
  };
  for (const auto& [program, expected] : rows)
    EXPECT_EQ(find_program(program, list, files), expected) << program;
}

TEST(FindProgram, BareNamesGetExeUnlessTheyHoldADotAndAreSearchedInOrder) {
  const std::vector<std::string> list = {"C:\\child", "D:\\suite\\", "E:/fwd"};
  const auto files = only({"C:\\child\\bash.exe", "D:\\suite\\bash.exe", "D:\\suite\\only.exe",
                           "D:\\suite\\tool.cmd", "E:/fwd\\last.exe", "C:\\child\\plain"});
  EXPECT_EQ(find_program("bash", list, files), "C:\\child\\bash.exe");
  EXPECT_EQ(find_program("only", list, files), "D:\\suite\\only.exe");
  EXPECT_EQ(find_program("tool.cmd", list, files), "D:\\suite\\tool.cmd");
  // The backslash is appended after the forward-slash directory as it stands.
  EXPECT_EQ(find_program("last", list, files), "E:/fwd\\last.exe");
  // No ".exe" is added to a name holding a dot, and none found means none.
  EXPECT_EQ(failure_of("bash.old", list, files).kind, ErrorKind::kNotFound);
  // No .exe is added, and "C:\child\plain." is not in the set.
  const auto failure = failure_of("plain.", list, files);
  EXPECT_EQ(failure.kind, ErrorKind::kNotFound);
  EXPECT_EQ(failure.message, "program not found");
  EXPECT_EQ(failure_of("bash", {}, files).message, "program not found");
}

// This assumes the directory fits in MAX_PATH; the returned length excludes the zero.
std::string wide_query(UINT (*query)(wchar_t*, UINT)) {
  wchar_t buffer[MAX_PATH];
  const UINT length = query(buffer, MAX_PATH);
  return wide_to_wtf8(std::wstring_view(buffer, length));
}

TEST(ProgramSearchList, ChildPathThenOwnSystemAndWindowsDirectoriesThenSuitePath) {
  wchar_t module[MAX_PATH];
  // GetModuleFileNameW returns the number of characters written, which bounds the view.
  const std::wstring_view own(module, ::GetModuleFileNameW(nullptr, module, MAX_PATH));
  const std::string own_dir = wide_to_wtf8(own.substr(0, own.find_last_of(L"\\/")));
  const std::string system =
      wide_query([](wchar_t* b, UINT n) { return ::GetSystemDirectoryW(b, n); });
  const std::string windows =
      wide_query([](wchar_t* b, UINT n) { return ::GetWindowsDirectoryW(b, n); });
  // The empty entries from ";;", the trailing ';' and the leading ';' are all dropped.
  EXPECT_EQ(program_search_list("C:\\a;;C:\\b;", ";D:\\s"),
            (std::vector<std::string>{"C:\\a", "C:\\b", own_dir, system, windows, "D:\\s"}));
  // Empty entries would stand for the working directory, which is never searched.
  EXPECT_EQ(program_search_list(std::nullopt, std::nullopt),
            (std::vector<std::string>{own_dir, system, windows}));
}

TEST(FindProgram, DefaultCheckWantsAnExistingFileThatIsNoDirectory) {
  const std::string system =
      wide_query([](wchar_t* b, UINT n) { return ::GetSystemDirectoryW(b, n); });
  EXPECT_TRUE(is_runnable_file(system + "\\cmd.exe"));
  // The system directory exists, but as a directory it is not runnable.
  EXPECT_FALSE(is_runnable_file(system));
  EXPECT_FALSE(is_runnable_file(system + "\\no-such-file.exe"));
  EXPECT_EQ(find_program("cmd", program_search_list(std::nullopt, std::nullopt)),
            system + "\\cmd.exe");
}

}  // namespace
}  // namespace platform
