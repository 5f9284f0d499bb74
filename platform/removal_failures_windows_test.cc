#include "platform/removal_failures.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <vector>

#include "platform/file.h"
#include "platform/temp_dir.h"
#include "platform/unique_handle-windows.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(RemovalFailuresWindows, AHomeHeldOpenGoesToTheCollectorAndGoesOnceLetGo) {
  // A file open without FILE_SHARE_DELETE, as a process the tool left
  // behind may hold one, keeps its directory from being removed.
  std::vector<fs::path> left;
  fs::path where;
  UniqueHandle held;
  {
    const CollectRemovalFailures collect(left);
    const TempDir dir = TempDir::create();
    where = dir.path();
    write_file(where / "held.txt", "x");
    held.reset(::CreateFileW((where / "held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
  }
  EXPECT_EQ(left, std::vector<fs::path>{where});
  EXPECT_TRUE(fs::exists(where / "held.txt"));
  held.reset();
  EXPECT_TRUE(remove_tree_fully(where));
  EXPECT_FALSE(fs::exists(where));
}

}  // namespace
}  // namespace platform
