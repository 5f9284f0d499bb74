/*
 * Platform-independent tests of blessing and dumping. They cover which exit-code and
 * standard-output contents already count as matching, what a planned write records and leaves on
 * disk, and refusals when a directory or a file stands in the way. They also cover how
 * prepare_dump_dir makes, keeps or refuses a dump directory.
 */
#include "support/golden_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/temp_dir.h"
#include "platform/testing/entry_names.h"
#include "support/golden.h"

namespace support {
namespace {

namespace fs = std::filesystem;
using platform::entry_names;

// The message write_golden or prepare_dump_dir fails with, or "" when it
// did not.
template <typename Action>
std::string refusal(Action action) {
  // Any exception other than GoldenWriteError propagates and fails the test.
  try {
    action();
  } catch (const GoldenWriteError& error) {
    return error.what();
  }
  return "";
}

TEST(GoldenWrite, AnExitCodeFileIsWrittenOnlyWhenItDoesNotYieldTheObservedValue) {
  struct Row {
    std::optional<std::string> content;  // nothing: no file
    std::int32_t observed;
    bool written;
  };
  // Rows are unwritten when the content trims to the observed integer. An inner space ("2 2"),
  // text, an empty file and 99999999999 cannot parse, and 99999999999 overflows int32, so none of
  // them yields -1 or any other value. Each such row is rewritten.
  const Row rows[] = {
      {"2\n", 2, false},
      {" 2\r\n", 2, false},
      {"\t+2 \n\n", 2, false},
      {"2", 2, false},
      {"-1\n", -1, false},
      {"2\n", 3, true},
      {"", 0, true},
      {"two\n", 2, true},
      {"2 2\n", 2, true},
      {"99999999999\n", -1, true},
      // Not valid UTF-8: the check cannot read it, so it is rewritten.
      {"2\xff\n", 2, true},
      {std::nullopt, 0, true},
      {std::nullopt, -1, true},
  };
  for (const Row& row : rows) {
    // A fresh directory per row keeps one row's file from deciding the next row's plan.
    const auto dir = platform::TempDir::create();
    const fs::path path = dir.path() / "stop_all.exitcode";
    if (row.content) platform::write_file(path, *row.content);
    const auto write = plan_exit_code_bless(dir.path(), "stop_all.exitcode", row.observed);
    ASSERT_EQ(write.has_value(), row.written) << row.content.value_or("(none)");
    if (!write) {
      // An unwritten file keeps its bytes exactly; for example, " 2\r\n" stays as written rather
      // than being normalised.
      EXPECT_EQ(platform::read_file(path), *row.content);
      continue;
    }
    EXPECT_EQ(write->path, path);
    EXPECT_EQ(write->old_bytes, row.content);
    EXPECT_EQ(write->new_bytes, std::to_string(row.observed) + "\n");
    write_golden(*write);
    EXPECT_EQ(platform::read_file(path), std::to_string(row.observed) + "\n");
    // Reading back through the check closes the loop: the blessed bytes now satisfy verification.
    EXPECT_TRUE(exit_code_file_yields(platform::read_file(path), row.observed));
    // The directory holds only the target, so the temporary file was renamed or removed.
    EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"stop_all.exitcode"});
  }
}

TEST(GoldenWrite, AStandardOutputFileMustHoldTheBytesExactly) {
  struct Row {
    std::optional<std::string> content;
    std::string observed;
    bool written;
  };
  // Any byte difference forces a write, including CRLF against LF or one extra trailing newline,
  // while an empty file matches empty output. Missing files are written even when the output is
  // empty.
  const Row rows[] = {
      {"none\n", "none\n", false},
      {"", "", false},
      {"none\r\n", "none\n", true},
      {"none", "none\n", true},
      {"none\n", "none\n\n", true},
      {std::nullopt, "", true},
      {std::nullopt, std::string("a\0b\r\n", 5), true},
  };
  for (const Row& row : rows) {
    const auto dir = platform::TempDir::create();
    const fs::path path = dir.path() / "list_empty.stdout";
    if (row.content) platform::write_file(path, *row.content);
    const auto write = plan_stdout_bless(dir.path(), "list_empty.stdout", row.observed);
    ASSERT_EQ(write.has_value(), row.written) << row.content.value_or("(none)");
    if (!write) continue;
    EXPECT_EQ(write->old_bytes, row.content);
    write_golden(*write);
    EXPECT_EQ(platform::read_file(path), row.observed);
    EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"list_empty.stdout"});
  }
}

TEST(GoldenWrite, ADirectoryInTheFilesPlaceIsRefusedByName) {
  const auto dir = platform::TempDir::create();
  const fs::path path = dir.path() / "setup.exitcode";
  fs::create_directory(path);
  // The directory cannot be read as a file, so the plan records no old bytes and still plans a
  // write.
  const auto write = plan_exit_code_bless(dir.path(), "setup.exitcode", 0);
  ASSERT_TRUE(write);
  EXPECT_EQ(write->old_bytes, std::nullopt);
  const std::string message = refusal([&] { write_golden(*write); });
  // Only the prefix is fixed; the reason after the colon comes from the platform.
  EXPECT_EQ(message.rfind("cannot write " + platform::path_display(path) + ": ", 0), 0u) << message;
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"setup.exitcode"});
}

TEST(GoldenWrite, AFileWhoseParentIsAFileFailsByNameAndLeavesNothing) {
  const auto dir = platform::TempDir::create();
  // A regular file named kiv takes the place of the directory, so the planned file's parent is not
  // a directory.
  platform::write_file(dir.path() / "kiv", "not a directory");
  const auto write = plan_exit_code_bless(dir.path() / "kiv", "setup.exitcode", 0);
  ASSERT_TRUE(write);
  const std::string message = refusal([&] { write_golden(*write); });
  EXPECT_EQ(message.rfind("cannot write " + platform::path_display(write->path) + ": ", 0), 0u)
      << message;
  EXPECT_EQ(platform::read_file(dir.path() / "kiv"), "not a directory");
  // The failed write leaves the blocking file intact and adds no entry beside it.
  EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"kiv"});
}

TEST(GoldenDump, WritesTheGoldenFormatsWhateverTheFileHeld) {
  const auto dir = platform::TempDir::create();
  platform::write_file(dir.path() / "stop_all.exitcode", "2\n");
  // A dump is written whole even where the file already yields the value.
  write_golden(plan_exit_code_dump(dir.path(), "stop_all.exitcode", 2));
  write_golden(plan_exit_code_dump(dir.path(), "setup.exitcode", -1));
  write_golden(plan_stdout_dump(dir.path(), "list_empty.stdout", "a\r\nb"));
  EXPECT_EQ(platform::read_file(dir.path() / "stop_all.exitcode"), "2\n");
  EXPECT_EQ(platform::read_file(dir.path() / "setup.exitcode"), "-1\n");
  EXPECT_EQ(platform::read_file(dir.path() / "list_empty.stdout"), "a\r\nb");
  EXPECT_EQ(entry_names(dir.path()),
            (std::vector<std::string>{"list_empty.stdout", "setup.exitcode", "stop_all.exitcode"}));
}

TEST(GoldenDump, TheDirectoryIsMadeWhenMissingAndKeptWhenThere) {
  const auto dir = platform::TempDir::create();
  const fs::path golden = dir.path() / "golden";
  fs::create_directory(golden);
  // Two missing levels are created by a single call.
  const fs::path dump = dir.path() / "out" / "dump";
  prepare_dump_dir(dump, golden);
  EXPECT_TRUE(fs::is_directory(dump));
  platform::write_file(dump / "kept", "x");
  // A second call on an existing directory keeps what it holds.
  prepare_dump_dir(dump, golden);
  EXPECT_EQ(entry_names(dump), std::vector<std::string>{"kept"});
}

TEST(GoldenDump, AFileOrTheGoldenDirectoryItselfIsRefused) {
  const auto dir = platform::TempDir::create();
  const fs::path golden = dir.path() / "golden";
  fs::create_directories(golden / "sub");
  platform::write_file(dir.path() / "file", "x");
  struct Row {
    fs::path dump;
    std::string message;
  };
  // The first row is a regular file, which create_directories refuses. The other two reach the
  // golden directory, the last through "sub/..", which only a file-system identity check catches.
  const Row rows[] = {
      {dir.path() / "file",
       "cannot make the dump directory " + platform::path_display(dir.path() / "file") + ": "},
      {golden,
       "the dump directory " + platform::path_display(golden) + " is the golden directory "},
      // Another spelling of the same directory.
      {golden / "sub" / "..", "the dump directory " +
                                  platform::path_display(golden / "sub" / "..") +
                                  " is the golden directory "},
  };
  for (const Row& row : rows) {
    const std::string message = refusal([&] { prepare_dump_dir(row.dump, golden); });
    EXPECT_EQ(message.rfind(row.message, 0), 0u) << message;
  }
  EXPECT_EQ(platform::read_file(dir.path() / "file"), "x");
  // Refusals created nothing inside the golden directory.
  EXPECT_EQ(entry_names(golden), std::vector<std::string>{"sub"});
}

}  // namespace
}  // namespace support
