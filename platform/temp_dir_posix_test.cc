#include "platform/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/temp_name.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, IsAPrivateDirectoryNamedDotTmpAndSixAlphanumerics) {
  fs::path where;
  {
    const TempDir dir = TempDir::create();
    where = dir.path();
    EXPECT_EQ(where.parent_path(), system_temp_directory());
    EXPECT_TRUE(is_temp_dir_name(where.filename().string())) << where;
    struct stat status {};
    ASSERT_EQ(::lstat(where.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
  }
  EXPECT_FALSE(fs::exists(where));
}

TEST(TempDir, DropRemovesTheWholeTreeButNothingBehindALink) {
  const TempDir outside = TempDir::create();
  std::ofstream(outside.path() / "keep") << "precious";
  fs::path where;
  {
    const TempDir dir = TempDir::create();
    where = dir.path();
    fs::create_directories(where / "a/b/c");
    std::ofstream(where / "a/b/c/file") << "x";
    fs::create_directory_symlink(outside.path(), where / "a/link");
    fs::create_directories(where / "locked/inner");
    std::ofstream(where / "locked/inner/file") << "y";
    fs::permissions(where / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_FALSE(fs::exists(where));
  EXPECT_TRUE(fs::exists(outside.path() / "keep"));
}

}  // namespace
}  // namespace platform
