#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/replace_file.h"
#include "platform/temp_dir.h"
#include "platform/testing/entry_names.h"
#include "platform/unique_fd-posix.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

mode_t kind_of(const fs::path& path) {
  struct stat entry;
  EXPECT_EQ(::lstat(path.c_str(), &entry), 0) << path;
  return entry.st_mode & S_IFMT;
}

TEST(ReplaceFilePosix, AFifoIsWrittenInPlaceAndStaysAFifo) {
  const TempDir dir = TempDir::create();
  const fs::path fifo = dir.path() / "report.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::future<std::string> read = std::async(std::launch::async, [&] {
    UniqueFd fd(::open(fifo.c_str(), O_RDONLY | O_CLOEXEC));
    std::string bytes;
    char block[4096];
    for (ssize_t n; fd && (n = ::read(fd.get(), block, sizeof block)) > 0;)
      bytes.append(block, static_cast<std::size_t>(n));
    return bytes;
  });
  const std::string report(200000, 'x');
  replace_file(fifo, report);
  EXPECT_EQ(read.get(), report);
  EXPECT_EQ(kind_of(fifo), S_IFIFO);
  EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"report.fifo"});
}

// A device that is safe to name: a null device of the test's own where
// device nodes can be made (as root), else /dev/null where /dev cannot be
// written to, so that a fault that replaces the device can do no harm.
// Empty when neither holds.
fs::path harmless_device(const fs::path& dir, unsigned minor) {
  const fs::path own = dir / "device";
  if (::mknod(own.c_str(), S_IFCHR | 0600, makedev(1, minor)) == 0) return own;
  if (::access("/dev", W_OK) != 0) return minor == 3 ? "/dev/null" : "/dev/full";
  return {};
}

TEST(ReplaceFilePosix, ADeviceIsWrittenInPlaceAndStaysADevice) {
  const TempDir dir = TempDir::create();
  const fs::path null = harmless_device(dir.path(), 3);
  if (null.empty()) GTEST_SKIP() << "no device that is safe to write to";
  replace_file(null, "report");
  EXPECT_EQ(kind_of(null), S_IFCHR);
  EXPECT_LE(entry_names(dir.path()).size(), 1u);
}

TEST(ReplaceFilePosix, ALinkStaysALinkAndItsFileTakesTheReport) {
  const TempDir dir = TempDir::create();
  write_file(dir.path() / "latest.xml", "an old report, longer than the new");
  fs::create_symlink("latest.xml", dir.path() / "report.xml");
  replace_file(dir.path() / "report.xml", "new");
  EXPECT_EQ(kind_of(dir.path() / "report.xml"), S_IFLNK);
  EXPECT_EQ(read_file(dir.path() / "latest.xml"), "new");
  EXPECT_EQ(entry_names(dir.path()), (std::vector<std::string>{"latest.xml", "report.xml"}));
}

TEST(ReplaceFilePosix, TheFileOfStandardOutputNamedThroughALinkIsAddedTo) {
  // As `--junit /dev/stdout > out.txt`: the report already written there
  // stays, and what follows on standard output comes after the new bytes.
  const TempDir dir = TempDir::create();
  const fs::path out = dir.path() / "out.txt";
  write_file(out, "");
  UniqueFd file(::open(out.c_str(), O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(file);
  UniqueFd saved(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
  ASSERT_TRUE(saved);
  ASSERT_EQ(::dup2(file.get(), STDOUT_FILENO), STDOUT_FILENO);
  const bool written = ::write(STDOUT_FILENO, "text report\n", 12) == 12;
  try {
    replace_file("/dev/stdout", "<xml/>\n");
  } catch (...) {
    ::dup2(saved.get(), STDOUT_FILENO);
    throw;
  }
  const bool after = ::write(STDOUT_FILENO, "end\n", 4) == 4;
  ASSERT_EQ(::dup2(saved.get(), STDOUT_FILENO), STDOUT_FILENO);
  EXPECT_TRUE(written && after);
  EXPECT_EQ(read_file(out), "text report\n<xml/>\nend\n");
}

TEST(ReplaceFilePosix, AFailedWriteNamesThePath) {
  // A full device takes the open and fails every write.
  const TempDir dir = TempDir::create();
  const fs::path full = harmless_device(dir.path(), 7);
  if (full.empty()) GTEST_SKIP() << "no device that is safe to write to";
  try {
    replace_file(full, std::string(100000, 'x'));
    ADD_FAILURE() << "a write to a full device succeeded";
  } catch (const Error& error) {
    EXPECT_EQ(error.path(), full);
    EXPECT_EQ(error.os_code(), ENOSPC);
  }
  EXPECT_EQ(kind_of(full), S_IFCHR);
}

}  // namespace
}  // namespace platform
