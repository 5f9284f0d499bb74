/*
 * Tests the POSIX find_program and program_search_list, mostly against a fake file system from
 * only(), so results depend on set membership rather than disk contents. lookup joins building the
 * list with the search. failure_kind returns the kind and message of the error from a lookup where
 * only /bin/bash is runnable. The last test uses the real is_runnable_file on /bin.
 */
#include "platform/program_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string_view>

#include "platform/error.h"

namespace platform {
namespace {

// A file system that holds exactly the listed runnable files.
IsRunnable only(std::set<std::string> files) {
  // The set is moved into the lambda, and an exact string match decides runnability.
  return [files = std::move(files)](const std::string& path) { return files.contains(path); };
}

std::string lookup(std::string_view program, std::optional<std::string_view> child_path,
                   std::optional<std::string_view> suite_path,
                   const IsRunnable& is_runnable = is_runnable_file) {
  return find_program(program, program_search_list(child_path, suite_path), is_runnable);
}

ErrorKind failure_kind(std::string_view program, std::optional<std::string_view> child_path,
                       std::optional<std::string_view> suite_path, std::string& message) {
  try {
    lookup(program, child_path, suite_path, only({"/bin/bash"}));
  } catch (const Error& error) {
    message = error.message();
    return error.kind();
  }
  // A lookup that returned instead of throwing fails the test, and kOther is given back.
  ADD_FAILURE() << "no error for '" << program << "'";
  return ErrorKind::kOther;
}

TEST(FindProgram, RejectsProgramsWithoutFileName) {
  // "/" and "/usr/bin/" end in a separator, so they fail before any search.
  for (const std::string_view program : {"", "/", "dir/", "/usr/bin/"}) {
    std::string message;
    EXPECT_EQ(failure_kind(program, "/bin", "/bin", message), ErrorKind::kInvalidInput) << program;
    EXPECT_EQ(message, "program path has no file name");
  }
}

TEST(FindProgram, UsesPathsWithSeparatorAsGiven) {
  const auto none = only({});
  EXPECT_EQ(lookup("/no/such/tool", "/bin", "/bin", none), "/no/such/tool");
  EXPECT_EQ(lookup("./relative", "/bin", "/bin", none), "./relative");
  // No extension is added on this platform.
  EXPECT_EQ(lookup("target/debug/kiv", "", "", only({"target/debug/kiv.exe"})),
            "target/debug/kiv");
}

TEST(FindProgram, SearchesChildPathThenSuitePath) {
  const auto files = only({"/child/bash", "/suite/bash", "/suite/only", "/a/both", "/b/both"});
  EXPECT_EQ(lookup("bash", "/child", "/suite", files), "/child/bash");
  EXPECT_EQ(lookup("only", "/child", "/suite", files), "/suite/only");
  // "/x" holds nothing and "/b" comes before "/a" in the child's list, so /b/both wins.
  EXPECT_EQ(lookup("both", "/x:/b:/a", "/a", files), "/b/both");
  EXPECT_EQ(lookup("bash", "/child/", std::nullopt, files), "/child/bash");
  EXPECT_EQ(lookup("bash", std::nullopt, "/suite", files), "/suite/bash");
}

TEST(FindProgram, NeverSearchesTheWorkingDirectory) {
  // Empty entries stand for the working directory in a shell's lookup.
  const auto files = only({"bash", "./bash", "/bash"});
  std::string message;
  EXPECT_THROW(lookup("bash", ":::", "", files), Error);
  EXPECT_EQ(failure_kind("bash", "::/nowhere:", std::nullopt, message), ErrorKind::kNotFound);
  EXPECT_EQ(message, "program not found");
  // With no PATH at all, the list is empty and nothing is found.
  EXPECT_EQ(failure_kind("bash", std::nullopt, std::nullopt, message), ErrorKind::kNotFound);
}

TEST(FindProgram, DefaultCheckRequiresAnExecutableNonDirectory) {
  EXPECT_TRUE(is_runnable_file("/bin/sh"));
  EXPECT_FALSE(is_runnable_file("/bin"));
  // /etc/passwd exists but is not executable.
  EXPECT_FALSE(is_runnable_file("/etc/passwd"));
  EXPECT_EQ(lookup("sh", "/nonexistent:/bin", std::nullopt), "/bin/sh");
}

}  // namespace
}  // namespace platform
