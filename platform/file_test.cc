/*
 * Checks that touch_file creates an empty file when none exists, keeps an existing file's bytes
 * while moving its time forward, and fails without creating anything where no file can be written.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/error.h"
#include "platform/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(TouchFile, CreatesAMissingFileAndKeepsAnExistingOnesBytes) {
  const TempDir dir = TempDir::create();
  touch_file(dir.path() / "new");
  EXPECT_EQ(read_file(dir.path() / "new"), "");

  const fs::path old = dir.path() / "old";
  write_file(old, std::string("kept\0bytes", 10));
  // The time is set 48 hours back, and the check asks only that it move more than 24 hours
  // forward, which leaves room for coarse file-time resolution.
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(old, long_ago);
  touch_file(old);
  EXPECT_EQ(read_file(old), std::string("kept\0bytes", 10));
  EXPECT_GT(fs::last_write_time(old), long_ago + std::chrono::hours(24));
}

TEST(TouchFile, FailsWhereNoFileCanBeWritten) {
  const TempDir dir = TempDir::create();
  for (const fs::path& path : {dir.path(), dir.path() / "missing" / "file"}) {
    EXPECT_THROW(touch_file(path), Error) << path;
    // A failed touch never creates the missing parent directory.
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  }
}

}  // namespace
}  // namespace platform
