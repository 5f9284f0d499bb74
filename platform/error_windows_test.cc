/*
 * Checks on Windows that system codes map to the expected kinds, that messages are the system's
 * text on one line, and that the file functions report the system's own codes, with or without the
 * path as each function promises. It also covers directory creation, binary round-trips and
 * link-following in exists.
 */
#include "platform/error.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/file.h"
#include "platform/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The system's wording differs between Windows and wine, so only codes and
// kinds are asserted.
TEST(WindowsErrors, CodesMapToTheKindsTheSuiteTellsApart) {
  // Codes outside the mapping, such as a broken pipe or a sharing violation, must fall through to
  // kOther.
  const std::pair<DWORD, ErrorKind> rows[] = {
      {ERROR_FILE_NOT_FOUND, ErrorKind::kNotFound},
      {ERROR_PATH_NOT_FOUND, ErrorKind::kNotFound},
      {ERROR_ACCESS_DENIED, ErrorKind::kPermissionDenied},
      {ERROR_ALREADY_EXISTS, ErrorKind::kAlreadyExists},
      {ERROR_FILE_EXISTS, ErrorKind::kAlreadyExists},
      {ERROR_INVALID_NAME, ErrorKind::kInvalidInput},
      {ERROR_BAD_PATHNAME, ErrorKind::kInvalidInput},
      {ERROR_FILENAME_EXCED_RANGE, ErrorKind::kInvalidInput},
      {ERROR_BROKEN_PIPE, ErrorKind::kOther},
      {ERROR_SHARING_VIOLATION, ErrorKind::kOther},
  };
  for (const auto& [code, kind] : rows)
    EXPECT_EQ(kind_of_os_error(static_cast<int>(code)), kind) << code;
}

TEST(WindowsErrors, MessagesAreTheSystemsTextOnOneLine) {
  // ERROR_FILE_NOT_FOUND is code 2, which the description and diagnostic below spell out.
  const Error error = Error::os(ERROR_FILE_NOT_FOUND);
  const std::string message = error.message();
  EXPECT_EQ(message, os_error_message(ERROR_FILE_NOT_FOUND));
  ASSERT_FALSE(message.empty());
  // The trailing CR/LF that FormatMessageW adds must already be trimmed.
  EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
  EXPECT_EQ(error.description(), message + " (os error 2)");
  EXPECT_EQ(error.diagnostic(), "Os { code: 2, kind: NotFound, message: \"" + message + "\" }");
}

TEST(WindowsErrors, FileOperationsReportTheSystemsCodes) {
  const TempDir dir = TempDir::create();
  try {
    // read_file reports the code but no path, leaving callers to name the file.
    platform::read_file(dir.path() / "missing");
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.os_code(), static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(error.kind(), ErrorKind::kNotFound);
    EXPECT_TRUE(error.path().empty());
  }
  try {
    // The backslashes make a chain of missing directories, so opening fails with PATH_NOT_FOUND
    // rather than FILE_NOT_FOUND, and write_file attaches the path.
    platform::write_file(dir.path() / "no\\such\\dir\\file", "x");
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.os_code(), static_cast<int>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(error.path(), dir.path() / "no\\such\\dir\\file");
  }
  platform::write_file(dir.path() / "file", "x");
  // The path itself is an existing non-directory, which create_directories rejects before creating
  // anything.
  EXPECT_THROW(platform::create_directories(dir.path() / "file"), Error);
  // Here the walk finds that the existing parent is a file, so creating the child fails at
  // CreateDirectoryW instead.
  EXPECT_THROW(platform::create_directories(dir.path() / "file\\below"), Error);
  try {
    // A control character in a file name is rejected by the system, which must map to
    // kInvalidInput whatever its exact code.
    platform::write_file(dir.path() / "bad\x01name", "x");
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kInvalidInput) << error.diagnostic();
  }
}

TEST(WindowsFiles, DirectoriesAreCreatedWithTheirParentsAndExistenceFollowsLinks) {
  const TempDir dir = TempDir::create();
  // Mixed separators must work, and a second call over existing directories must succeed without
  // error.
  platform::create_directories(dir.path() / "a\\b/c");
  platform::create_directories(dir.path() / "a\\b/c");
  EXPECT_TRUE(platform::exists(dir.path() / "a\\b\\c"));
  // NUL, CR LF and a high byte must round-trip with no text-mode translation.
  platform::write_file(dir.path() / "a\\f", std::string("\0\r\n\xFF", 4));
  EXPECT_EQ(platform::read_file(dir.path() / "a\\f"), std::string("\0\r\n\xFF", 4));
  // Rewriting with no bytes truncates, and the file still exists.
  platform::write_file(dir.path() / "a\\f", "");
  EXPECT_EQ(platform::read_file(dir.path() / "a\\f"), "");
  EXPECT_TRUE(platform::exists(dir.path() / "a\\f"));
  EXPECT_FALSE(platform::exists(dir.path() / "a\\missing"));
  // A link to nowhere does not count as an existing entry.
  if (::CreateSymbolicLinkW((dir.path() / "dangling").c_str(), (dir.path() / "gone").c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    // Asserted only when the link could be made, because creating symbolic links may be refused
    // without the needed privilege.
    EXPECT_FALSE(platform::exists(dir.path() / "dangling"));
  }
}

}  // namespace
}  // namespace platform
