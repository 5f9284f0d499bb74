/*
 * Checks the shared behaviour of temporary files: the exact name form temporary_file_target
 * accepts, set against names just off it; that listing keeps only matching regular files and that
 * looking or removing leaves every other entry; and that a file held by a write in progress is
 * reported as being written and left, after which the write still completes. Entries are counted
 * and named with entry_names so any unexpected removal shows.
 */
#include "platform/temporary_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/replace_file.h"
#include "platform/temp_dir.h"
#include "platform/testing/entry_names.h"
#include "platform/testing/held_write.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryFiles, OnlyTheWritersOwnNamesAreTakenForTemporaryFiles) {
  const fs::path made = temporary_file_name("dir/setup.exitcode", 4242, 7);
  EXPECT_EQ(made, fs::path("dir/setup.exitcode.tmp4242-7"));
  EXPECT_EQ(temporary_file_target(made.filename().string()), "setup.exitcode");

  struct Row {
    std::string name;
    std::optional<std::string> target;
  };
  // Each rejected row breaks one rule: a missing or empty part, a leading zero, an attempt of 100,
  // a stray character, a different case of the mark, or a pid of more than twenty digits.
  for (const Row& row : std::vector<Row>{
           {"a.tmp1-0", "a"},
           {"a.tmp1-99", "a"},
           {"a.b.tmp123-10", "a.b"},
           {"a.tmp9.tmp12-3", "a.tmp9"},
           {"a.tmp12", std::nullopt},
           {"a.tmp12-", std::nullopt},
           {"a.tmp-0", std::nullopt},
           {".tmp12-0", std::nullopt},
           {"a.tmp012-0", std::nullopt},
           {"a.tmp0-0", std::nullopt},
           {"a.tmp12-00", std::nullopt},
           {"a.tmp12-01", std::nullopt},
           {"a.tmp12-100", std::nullopt},
           {"a.tmp1x-0", std::nullopt},
           {"a.tmp+1-0", std::nullopt},
           {"a.tmp12-0~", std::nullopt},
           {"a.TMP12-0", std::nullopt},
           {"a.tmp12-0.bak", std::nullopt},
           {"a.tmp123456789012345678901-0", std::nullopt},
       }) {
    // "a.tmp12-0.bak" fails because the last dash leaves "0.bak" as the attempt.
    EXPECT_EQ(temporary_file_target(row.name), row.target) << row.name;
  }
}

TEST(TemporaryFiles, AnAbandonedOneIsRemovedAndNothingElse) {
  const TempDir dir = TempDir::create();
  for (const char* name : {"setup.exitcode", "setup.exitcode.tmp4242-0", "list.stdout.tmp77-3",
                           "notes.tmp", "setup.exitcode.tmp4242-0.orig"}) {
    write_file(dir.path() / name, "x");
  }
  // A directory with a temporary file's name must not be listed, as only regular files are.
  fs::create_directory(dir.path() / "kept.tmp5-0");
  const std::vector<fs::path> found = temporary_files_in(dir.path());
  // Expected in name order, "list" before "setup", as temporary_files_in sorts.
  ASSERT_EQ(found, (std::vector<fs::path>{dir.path() / "list.stdout.tmp77-3",
                                          dir.path() / "setup.exitcode.tmp4242-0"}));

  EXPECT_EQ(temporary_file_state(found[0]), TemporaryFileState::kAbandoned);
  // Five files and the directory are still there after the look.
  EXPECT_EQ(entry_names(dir.path()).size(), 6u) << "a look changes nothing";
  for (const fs::path& path : found) {
    EXPECT_EQ(remove_abandoned_temporary(path), TemporaryFileState::kAbandoned);
  }
  EXPECT_EQ(entry_names(dir.path()),
            (std::vector<std::string>{"kept.tmp5-0", "notes.tmp", "setup.exitcode",
                                      "setup.exitcode.tmp4242-0.orig"}));
  // The file is already removed, so the open finds nothing and both calls report kGone.
  EXPECT_EQ(remove_abandoned_temporary(found[0]), TemporaryFileState::kGone);
  EXPECT_EQ(temporary_file_state(found[0]), TemporaryFileState::kGone);
  // A missing directory yields an empty list rather than an error.
  EXPECT_TRUE(temporary_files_in(dir.path() / "missing").empty());
}

// A write in progress on another thread: its temporary file is held for as
// long as the write lasts, and the rename still takes it once a cleaner has
// tried.
TEST(TemporaryFiles, OneBeingWrittenIsLeftAndItsWriteGoesThrough) {
  const TempDir dir = TempDir::create();
  const fs::path target = dir.path() / "setup.exitcode";
  HeldWrite write(target, "2\n");
  const std::vector<fs::path> found = temporary_files_in(dir.path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(temporary_file_state(found[0]), TemporaryFileState::kBeingWritten);
  // The cleaner leaves the held file; the finished write then renames it, leaving only the target.
  EXPECT_EQ(remove_abandoned_temporary(found[0]), TemporaryFileState::kBeingWritten);
  write.finish();
  EXPECT_EQ(read_file(target), "2\n");
  EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"setup.exitcode"});
}

}  // namespace
}  // namespace platform
