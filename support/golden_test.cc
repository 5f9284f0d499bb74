/*
 * Tests how golden files are found and read: the golden directory sits under the test root,
 * exit-code files are parsed as trimmed signed 32-bit integers, and standard-output files are
 * taken byte for byte. Each kind of unreadable or unparsable file is checked for its exact failure
 * message. A fixture empties and recreates the golden directory around every test, so each test
 * starts with no files and writes only what it reads.
 */
#include "support/golden.h"

#include <string_view>

#include <gtest/gtest.h>

#include "harness/case.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path_text.h"

namespace support {
namespace {

namespace fs = std::filesystem;

// What reading a missing file reports. Error 2 is "file not found" on POSIX
// and on Windows alike; the words are the system's, checked per platform in
// the golden_*_test.cc files.
std::string not_found_description() {
  return platform::os_error_message(2) + " (os error 2)";
}

class GoldenFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removing first means files left by an earlier test or run cannot answer a read. Creating the
    // directory afterwards gives write() a place to put its file.
    fs::remove_all(golden_dir());
    fs::create_directories(golden_dir());
  }
  void TearDown() override { fs::remove_all(golden_dir()); }

  static void write(std::string_view name, std::string_view bytes) {
    platform::write_file(golden_dir() / name, bytes);
  }
  // The failure message of reading the key's exit code, or "" when it read.
  static std::string exit_code_failure(std::string_view key) {
    try {
      expected_exit_code(key);
    } catch (const harness::CaseFailure& failure) {
      return failure.message().str();
    }
    return "";
  }
};

TEST_F(GoldenFiles, DirectoryIsUnderTheProjectRoot) {
  // SUPPORT_TEST_ROOT is pasted next to the literal, so the whole expected path is one string
  // built at compile time.
  EXPECT_EQ(golden_dir(), fs::path(SUPPORT_TEST_ROOT "/tests/golden/kiv"));
}

TEST_F(GoldenFiles, ExitCodeIsTrimmedOfUnicodeWhiteSpace) {
  // Each row overwrites the same file, so every read sees only that row's content. The last row
  // shows that a leading plus sign is accepted.
  const std::pair<std::string_view, std::int32_t> rows[] = {
      {"0\n", 0}, {"0\r\n", 0}, {" \t0 \t", 0}, {"\xE3\x80\x80-1\xC2\x85", -1}, {"+3", 3},
  };
  for (const auto& [content, value] : rows) {
    write("k.exitcode", content);
    EXPECT_EQ(expected_exit_code("k"), value) << content;
  }
}

// The first read finds no file because SetUp left the directory empty. The second shows that bytes
// that are not UTF-8 fail as a read, naming the path, rather than as a parse.
TEST_F(GoldenFiles, UnreadableExitCodeFilesNameTheFullPath) {
  const std::string path = platform::path_display(golden_dir() / "k.exitcode");
  EXPECT_EQ(exit_code_failure("k"), "Failed to read " + path + ": " + not_found_description());
  write("k.exitcode", "0\xFF\n");
  EXPECT_EQ(exit_code_failure("k"),
            "Failed to read " + path + ": stream did not contain valid UTF-8");
}

TEST_F(GoldenFiles, ExitCodeFilesWithoutAnIntegerFailWithTheGenericFailure) {
  // Content that trims to nothing gives Empty, and leftover non-digit bytes give InvalidDigit.
  // 2147483648 is one above the int32 maximum and -2147483649 is one below its minimum. Unlike
  // read failures, these messages carry no path.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"", "Empty"},
      {" \n", "Empty"},
      {"\xEF\xBB\xBF"
       "0\n",
       "InvalidDigit"},
      {"1 0\n", "InvalidDigit"},
      {"2147483648", "PosOverflow"},
      {"-2147483649\n", "NegOverflow"},
  };
  for (const auto& [content, kind] : rows) {
    write("k.exitcode", content);
    EXPECT_EQ(exit_code_failure("k"),
              "operation returned an error: ParseIntError { kind: " + std::string(kind) + " }");
  }
}

TEST_F(GoldenFiles, StdoutIsReadByteForByte) {
  // The explicit length keeps the embedded NUL and the byte after it, which a plain C-string
  // constructor would cut off.
  const std::string bytes("a\r\n\0\xFF", 5);
  write("k.stdout", bytes);
  EXPECT_EQ(expected_stdout("k"), bytes);
  // An empty file reads as an empty string, not as a failure.
  write("k.stdout", "");
  EXPECT_EQ(expected_stdout("k"), "");
  try {
    expected_stdout("missing");
    // This line is reached only if the read of a missing key did not throw.
    FAIL();
  } catch (const harness::CaseFailure& failure) {
    EXPECT_EQ(failure.message(), "Failed to read " +
                                     platform::path_display(golden_dir() / "missing.stdout") +
                                     ": " + not_found_description());
  }
}

}  // namespace
}  // namespace support
