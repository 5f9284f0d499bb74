// What kiv does on POSIX only: Windows directories take their access from
// the directory they are made in.
#include <gtest/gtest.h>

#include <filesystem>

#include "kiv/testing/test_support.h"

namespace kiv::test_support {
namespace {

namespace fs = std::filesystem;

// Listener state holds other people's messages, so every directory kiv makes
// is its owner's alone, whatever the umask lets through.
TEST(KivPosix, StateDirectoriesAreOwnerOnly) {
  TempDir sandbox;
  const fs::path home = sandbox.path() / "home";
  ASSERT_EQ(run({KIV_PATH, {"setup", "alpha"}, home, "", {}}).exit_code, 0);
  for (const fs::path& dir :
       {home, home / "kivery", home / "kivery" / "alpha", home / "kivery" / "alpha" / "inbox",
        home / "kivery" / "alpha" / "tmp"}) {
    EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all) << dir;
  }
}

}  // namespace
}  // namespace kiv::test_support
