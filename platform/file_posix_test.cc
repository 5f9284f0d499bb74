/*
 * Checks on POSIX that read_file refuses FIFOs, character devices and directories without
 * blocking, and still follows links to regular files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(ReadFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
  const TempDir dir = TempDir::create();
  // Opening a FIFO with no writer would block without O_NONBLOCK, so reaching the catch proves it
  // did not.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  // A link to /dev/zero would read forever if it were not refused for not being a regular file.
  fs::create_symlink("/dev/zero", dir.path() / "zero");
  for (const char* name : {"fifo", "zero"}) {
    try {
      read_file(dir.path() / name);
      ADD_FAILURE() << name << " was read";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::kInvalidInput) << name;
      EXPECT_EQ(error.description(), "not a regular file") << name;
    }
  }
  try {
    // A directory opens for reading on POSIX, so read_file's own check must produce EISDIR.
    read_file(dir.path());
    ADD_FAILURE() << "a directory was read";
  } catch (const Error& error) {
    EXPECT_EQ(error.os_code(), EISDIR);
  }
}

TEST(ReadFile, FollowsLinksToRegularFiles) {
  const TempDir dir = TempDir::create();
  write_file(dir.path() / "file", std::string("a\0b", 3));
  fs::create_symlink("file", dir.path() / "link");
  EXPECT_EQ(read_file(dir.path() / "link"), std::string("a\0b", 3));
}

}  // namespace
}  // namespace platform
