/*
 * Checks the promises of replace_file on a real directory: the file holds exactly the new bytes
 * with nothing left beside it, and a failed rename or a throwing writer leaves the old contents
 * and no temporary file. check_report_path refuses only a directory.
 */
#include "platform/replace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/temp_dir.h"
#include "platform/testing/entry_names.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(ReplaceFile, ReplacesWholeAndLeavesNothingBeside) {
  const TempDir dir = TempDir::create();
  const fs::path path = dir.path() / "report.xml";
  replace_file(path, "first");
  // Longer than the new bytes, so that a write over the old file in place would leave its tail
  // behind.
  write_file(path, "old and longer");
  replace_file(path, "new");
  EXPECT_EQ(read_file(path), "new");
  // The rename took the temporary file, so only the report remains.
  EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"report.xml"});
}

TEST(ReplaceFile, FailureNamesThePathAndRemovesTheTemporaryFile) {
  const TempDir dir = TempDir::create();
  // A directory cannot be renamed over by a file: the write succeeds and
  // the rename fails, after the temporary file was made.
  const fs::path path = dir.path() / "taken";
  fs::create_directory(path);
  try {
    replace_file(path, "bytes");
    ADD_FAILURE() << "replaced a directory";
  } catch (const Error& error) {
    // The error names the path the caller gave.
    EXPECT_EQ(error.path(), path);
  }
  EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"taken"});
  EXPECT_TRUE(fs::is_empty(path));

  // A missing parent directory fails when the temporary file is created, before any write.
  EXPECT_THROW(replace_file(dir.path() / "missing/report.xml", "bytes"), Error);
}

TEST(ReplaceFile, WritesWhatTheWriterWritesAndLeavesTheOldFileWhenItThrows) {
  const TempDir dir = TempDir::create();
  const fs::path path = dir.path() / "report.xml";
  // Larger than a block, so that some of it has gone out when it throws.
  const std::string big(300000, 'b');
  replace_file(path, [&](std::ostream& out) { out << "<a>" << big << "</a>"; });
  EXPECT_EQ(read_file(path), "<a>" + big + "</a>");
  EXPECT_THROW(replace_file(path,
                            [&](std::ostream& out) {
                              out << big;
                              // Thrown after some blocks have reached the temporary file; the
                              // exception reaches the caller.
                              throw std::runtime_error("no more");
                            }),
               std::runtime_error);
  // The old report is still whole.
  EXPECT_EQ(read_file(path), "<a>" + big + "</a>");
  EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"report.xml"});
}

TEST(CheckReportPath, RefusesADirectoryOnly) {
  const TempDir dir = TempDir::create();
  try {
    check_report_path(dir.path());
    ADD_FAILURE() << "a directory was taken";
  } catch (const Error& error) {
    EXPECT_EQ(error.path(), dir.path());
    EXPECT_NE(std::string(error.what()).find("directory"), std::string::npos) << error.what();
  }
  write_file(dir.path() / "old.xml", "old");
  EXPECT_NO_THROW(check_report_path(dir.path() / "old.xml"));
  // A path that does not exist yet passes, since it is not a directory.
  EXPECT_NO_THROW(check_report_path(dir.path() / "new.xml"));
}

}  // namespace
}  // namespace platform
