#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/temp_dir.h"
#include "platform/testing/entry_names.h"
#include "support/golden_write.h"

// A full disk cannot be made under wine (it has no mount of its own); the
// POSIX tests cover it on a small tmpfs.

namespace support {
namespace {

namespace fs = std::filesystem;

TEST(GoldenWriteWindows, ADeviceInTheFilesPlaceIsRefusedByName) {
  try {
    write_golden(plan_exit_code_dump("", "NUL", 0));
    ADD_FAILURE() << "wrote to NUL";
  } catch (const GoldenWriteError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write NUL: not a regular file");
  }
}

TEST(GoldenWriteWindows, AFileIsReplacedWithItsBackslashPathNamed) {
  const auto dir = platform::TempDir::create();
  platform::write_file(dir.path() / "setup.exitcode", "0\r\n");
  EXPECT_FALSE(plan_exit_code_bless(dir.path(), "setup.exitcode", 0));
  const auto write = plan_exit_code_bless(dir.path(), "setup.exitcode", 3);
  ASSERT_TRUE(write);
  write_golden(*write);
  EXPECT_EQ(platform::read_file(dir.path() / "setup.exitcode"), "3\n");
  EXPECT_EQ(platform::entry_names(dir.path()), std::vector<std::string>{"setup.exitcode"});
}

}  // namespace
}  // namespace support
