/*
 * Checks that only abandoned temporaries of golden files are named, and removed when asked,
 * leaving everything else and a live writer's temporary alone; then checks the wording of the
 * removed line and of the left warning.
 */
#include "support/golden_temporaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/replace_file.h"
#include "platform/temp_dir.h"
#include "platform/testing/entry_names.h"
#include "platform/testing/held_write.h"

namespace support {
namespace {

namespace fs = std::filesystem;

// Only the golden writer's abandoned temporary files are named, and removed
// when asked: not a golden file, not another file's temporary file, not one
// a live writer holds.
TEST(GoldenTemporaries, OnlyAbandonedOnesOfGoldenFilesAreNamedAndRemoved) {
  const platform::TempDir dir = platform::TempDir::create();
  // Decoys: another file's temporary, a golden file, a golden file with another suffix, and a
  // temporary whose target has no key.
  const std::vector<std::string> others = {"report.xml.tmp5-0", "setup.exitcode",
                                           "setup.exitcode.orig", ".exitcode.tmp5-0"};
  for (const std::string& name : others)
    platform::write_file(dir.path() / name, "x");
  const std::vector<std::string> abandoned = {"list_empty.stdout.tmp77-1",
                                              "stop_all.exitcode.tmp4242-0"};
  for (const std::string& name : abandoned)
    platform::write_file(dir.path() / name, "x");

  {
    // A live write holds its own temporary here, the one extra entry; it must survive both calls.
    platform::HeldWrite write(dir.path() / "deliver.exitcode", "0\n");
    const std::vector<std::string> before = platform::entry_names(dir.path());
    ASSERT_EQ(before.size(), others.size() + abandoned.size() + 1);

    // Without remove, both abandoned names come back sorted and the directory is unchanged.
    const GoldenTemporaries found = abandoned_golden_temporaries(dir.path(), false);
    EXPECT_EQ(found.abandoned, abandoned);
    EXPECT_TRUE(found.errors.empty());
    EXPECT_EQ(platform::entry_names(dir.path()), before);

    const GoldenTemporaries removed = abandoned_golden_temporaries(dir.path(), true);
    EXPECT_EQ(removed.abandoned, abandoned);
    EXPECT_TRUE(removed.errors.empty());
    std::vector<std::string> left;
    for (const std::string& name : before) {
      if (std::find(abandoned.begin(), abandoned.end(), name) == abandoned.end()) {
        left.push_back(name);
      }
    }
    // After removal everything but the two abandoned names remains, the held write's temporary
    // included.
    EXPECT_EQ(platform::entry_names(dir.path()), left);
    write.finish();
  }
  // The held write still ends with its rename after the cleanup.
  EXPECT_EQ(platform::read_file(dir.path() / "deliver.exitcode"), "0\n");
  // Nothing abandoned remains, so a second removal finds nothing.
  EXPECT_TRUE(abandoned_golden_temporaries(dir.path(), true).abandoned.empty());
}

TEST(GoldenTemporaries, TheLinesNameTheDirectoryAndEachFile) {
  const fs::path dir = platform::path_from_utf8("golden");
  // A single name takes the singular "temporary file".
  EXPECT_EQ(removed_temporaries_line(dir, {"a.exitcode.tmp1-0"}),
            "removed 1 temporary file an interrupted write left in golden: a.exitcode.tmp1-0");
  EXPECT_EQ(left_temporaries_warning(dir, {"a.exitcode.tmp1-0", "b.stdout.tmp2-3"}),
            "golden holds 2 temporary files an interrupted write left: a.exitcode.tmp1-0, "
            "b.stdout.tmp2-3; the next run with --bless removes them");
}

}  // namespace
}  // namespace support
