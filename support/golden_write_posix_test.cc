/*
 * Exercises write_golden and prepare_dump_dir on POSIX file-system cases: a FIFO, symbolic links
 * that resolve, dangle or reach a directory, a dump directory that links to the golden one, a
 * directory the user cannot write, and a full tmpfs. Each test builds its entries in a fresh
 * TempDir. It checks both the exact or leading error text and that the entries are left as they
 * were, with nothing beside them.
 */
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/temp_dir.h"
#include "platform/testing/entry_names.h"
#include "support/golden_write.h"

namespace support {
namespace {

namespace fs = std::filesystem;
using platform::entry_names;

// When the write succeeds, it really happens on disk and "" is returned. When it is refused, this
// also checks that the error carries the planned path.
std::string refusal(const GoldenWrite& write) {
  try {
    write_golden(write);
  } catch (const GoldenWriteError& error) {
    EXPECT_EQ(error.path(), write.path);
    return error.what();
  }
  return "";
}

bool is_link(const fs::path& path) {
  struct stat entry;
  // lstat inspects the entry itself, so a link reports as a link rather than as whatever it points
  // to.
  return ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
}

TEST(GoldenWritePosix, AFifoIsRefusedByNameWithoutBlocking) {
  const auto dir = platform::TempDir::create();
  const fs::path fifo = dir.path() / "setup.exitcode";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Planning reads nothing from it: no writer would ever come.
  const auto write = plan_exit_code_bless(dir.path(), "setup.exitcode", 0);
  ASSERT_TRUE(write);
  EXPECT_EQ(write->old_bytes, std::nullopt);
  EXPECT_EQ(refusal(*write), "cannot write " + fifo.native() + ": not a regular file");
  struct stat entry;
  ASSERT_EQ(::lstat(fifo.c_str(), &entry), 0);
  EXPECT_TRUE(S_ISFIFO(entry.st_mode));
  // Only the FIFO remains, so no temporary file was left behind by the refused write.
  EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"setup.exitcode"});
}

TEST(GoldenWritePosix, ALinkIsWrittenThroughAndStaysALink) {
  const auto dir = platform::TempDir::create();
  fs::create_directories(dir.path() / "golden");
  fs::create_directories(dir.path() / "shared");
  platform::write_file(dir.path() / "shared" / "code", "0\n");
  // A relative link, through a second one, as a checkout would hold it.
  fs::create_symlink("../shared/code", dir.path() / "shared" / "alias");
  const fs::path link = dir.path() / "golden" / "stop_all.exitcode";
  fs::create_symlink("../shared/alias", link);

  // The plan's read follows both links, which is why old_bytes holds the target's "0\n".
  const auto write = plan_exit_code_bless(dir.path() / "golden", "stop_all.exitcode", 2);
  ASSERT_TRUE(write);
  EXPECT_EQ(write->old_bytes, "0\n");
  write_golden(*write);
  // Both links must survive: the write replaces the final target, not either link.
  EXPECT_TRUE(is_link(link));
  EXPECT_TRUE(is_link(dir.path() / "shared" / "alias"));
  EXPECT_EQ(platform::read_file(dir.path() / "shared" / "code"), "2\n");
  // The temporary file went beside the target, and is gone.
  EXPECT_EQ(entry_names(dir.path() / "shared"), (std::vector<std::string>{"alias", "code"}));
  EXPECT_EQ(entry_names(dir.path() / "golden"), std::vector<std::string>{"stop_all.exitcode"});
}

TEST(GoldenWritePosix, ALinkToNothingOrToADirectoryIsRefusedAndKept) {
  const auto dir = platform::TempDir::create();
  fs::create_directory(dir.path() / "elsewhere");
  const fs::path dangling = dir.path() / "a.exitcode";
  const fs::path to_dir = dir.path() / "b.exitcode";
  fs::create_symlink("missing", dangling);
  fs::create_symlink("elsewhere", to_dir);
  // Dump plans read nothing, so both refusals come from write_golden itself.
  EXPECT_EQ(refusal(plan_exit_code_dump(dir.path(), "a.exitcode", 1)),
            "cannot write " + dangling.native() + ": a symbolic link to nothing");
  // rfind with position 0 is a prefix test. The text after "Is a directory" is left to the system.
  EXPECT_EQ(refusal(plan_exit_code_dump(dir.path(), "b.exitcode", 1))
                .rfind("cannot write " + to_dir.native() + ": Is a directory", 0),
            0u);
  EXPECT_TRUE(is_link(dangling));
  EXPECT_TRUE(is_link(to_dir));
  EXPECT_EQ(entry_names(dir.path()),
            (std::vector<std::string>{"a.exitcode", "b.exitcode", "elsewhere"}));
  // Nothing was written through the link into the directory it names.
  EXPECT_TRUE(entry_names(dir.path() / "elsewhere").empty());
}

TEST(GoldenWritePosix, ALinkToTheGoldenDirectoryIsRefusedAsADumpDirectory) {
  const auto dir = platform::TempDir::create();
  fs::create_directory(dir.path() / "golden");
  // The relative target "golden" resolves beside the link, so dump and golden are one directory
  // under two names.
  fs::create_directory_symlink("golden", dir.path() / "dump");
  try {
    prepare_dump_dir(dir.path() / "dump", dir.path() / "golden");
    ADD_FAILURE() << "took the golden directory as a dump directory";
  } catch (const GoldenWriteError& error) {
    EXPECT_EQ(std::string(error.what()), "the dump directory " + (dir.path() / "dump").native() +
                                             " is the golden directory " +
                                             (dir.path() / "golden").native());
  }
}

TEST(GoldenWritePosix, ADirectoryTheUserCannotWriteLeavesTheOldFileWhole) {
  // Root writes into any directory, so the write is made as nobody, in a
  // child of its own.
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user named nobody on this system";
  const auto dir = platform::TempDir::create();
  const fs::path golden = dir.path() / "golden";
  fs::create_directory(golden);
  platform::write_file(golden / "setup.exitcode", "0\n");
  // The modes give other users read and traverse rights but no write right on either directory.
  // The file itself is writable by all, so only the directory's permission can block the replace.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(golden.c_str(), 0755), 0);
  ASSERT_EQ(::chmod((golden / "setup.exitcode").c_str(), 0666), 0);

  // Forking confines the dropped privileges to the child, leaving the test process as it was.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls would be strictly right after a fork in
    // a threaded process; this test's process has no other threads.
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(10);
    try {
      write_golden(plan_exit_code_dump(golden, "setup.exitcode", 3));
    } catch (const GoldenWriteError& error) {
      const std::string expected =
          "cannot write " + (golden / "setup.exitcode").native() + ": Permission denied";
      ::_exit(std::string(error.what()).rfind(expected, 0) == 0 ? 0 : 11);
    }
    ::_exit(12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no switch to nobody, 11: another error, 12: written";
  // After the child's refused write, the old content is whole and no temporary file sits beside
  // it.
  EXPECT_EQ(platform::read_file(golden / "setup.exitcode"), "0\n");
  EXPECT_EQ(entry_names(golden), std::vector<std::string>{"setup.exitcode"});
}

TEST(GoldenWritePosix, AFullDiskLeavesTheOldFileWholeAndNothingBeside) {
  const auto dir = platform::TempDir::create();
  const fs::path disk = dir.path() / "disk";
  fs::create_directory(disk);
  // Mounting needs privileges; without them the test skips rather than fails.
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  // Declared after dir, this is destroyed first, so the tmpfs is detached before TempDir removes
  // the mount point. MNT_DETACH unmounts lazily, even while it is busy.
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};

  platform::write_file(disk / "list_empty.stdout", "old\n");
  // 256 KiB cannot fit in the 64 KiB mount, so writing the temporary file runs out of space.
  const std::string huge(256 * 1024, 'x');
  const auto write = plan_stdout_bless(disk, "list_empty.stdout", huge);
  ASSERT_TRUE(write);
  const std::string message = refusal(*write);
  EXPECT_EQ(
      message.rfind(
          "cannot write " + (disk / "list_empty.stdout").native() + ": No space left on device", 0),
      0u)
      << message;
  EXPECT_EQ(platform::read_file(disk / "list_empty.stdout"), "old\n");
  // The failed temporary file was removed, leaving only the original.
  EXPECT_EQ(entry_names(disk), std::vector<std::string>{"list_empty.stdout"});
}

}  // namespace
}  // namespace support
