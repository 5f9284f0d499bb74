/*
 * Checks on POSIX that a temporary file held by a writer in a live child process is reported as
 * being written and outlasts a cleaner, and that once the child is killed the same file is found
 * abandoned and removed while the target keeps its old contents. Also checks that a symlink or
 * FIFO standing at a temporary file's name is neither listed nor taken. StoppedWriter forks a
 * child that runs replace_file and blocks inside its write, and the parent waits on a pipe for one
 * byte saying the write has begun.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/replace_file.h"
#include "platform/temp_dir.h"
#include "platform/temporary_files.h"
#include "platform/testing/entry_names.h"
#include "platform/unique_fd-posix.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A writer in a process of its own, stopped in the middle of its write until
// it is killed, as an interrupted --bless is.
class StoppedWriter {
 public:
  explicit StoppedWriter(const fs::path& target) {
    int ready[2];
    // On failure pid_ stays -1 and started_ false, so the test stops at its assertion.
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    UniqueFd read_end(ready[0]);
    UniqueFd write_end(ready[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
      read_end.reset();
      try {
        replace_file(target, [&](std::ostream& out) {
          out << "killed\n" << std::flush;
          // The byte is sent only after the content is flushed; pause then keeps the write, and
          // with it the lock, open until SIGKILL.
          if (::write(write_end.get(), "w", 1) == 1) ::pause();
        });
      } catch (...) {
      }
      ::_exit(1);
    }
    // With the parent's write end closed, read sees end of file if the child dies before writing,
    // rather than blocking forever.
    write_end.reset();
    char byte = 0;
    started_ = pid_ > 0 && ::read(read_end.get(), &byte, 1) == 1;
  }
  StoppedWriter(const StoppedWriter&) = delete;
  StoppedWriter& operator=(const StoppedWriter&) = delete;
  ~StoppedWriter() { kill(); }

  bool started() const { return started_; }
  // Reaps the child after SIGKILL, retrying waitpid on EINTR; pid_ of -1 makes the destructor's
  // later call do nothing.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
};

TEST(TemporaryFilesPosix, AWriterHoldsItsFileUntilItIsKilledAndThenItIsRemoved) {
  const TempDir dir = TempDir::create();
  const fs::path target = dir.path() / "stop_all.exitcode";
  write_file(target, "0\n");
  StoppedWriter writer(target);
  ASSERT_TRUE(writer.started());

  const std::vector<fs::path> found = temporary_files_in(dir.path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(temporary_file_state(found[0]), TemporaryFileState::kBeingWritten);
  EXPECT_EQ(remove_abandoned_temporary(found[0]), TemporaryFileState::kBeingWritten);
  EXPECT_TRUE(fs::exists(found[0]));

  // The child's exit closes its descriptors, which lets its flock go.
  writer.kill();
  EXPECT_EQ(temporary_files_in(dir.path()), found) << "the killed writer leaves its file";
  EXPECT_EQ(remove_abandoned_temporary(found[0]), TemporaryFileState::kAbandoned);
  EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"stop_all.exitcode"});
  // The writer was never allowed to rename, so the target keeps what it held before.
  EXPECT_EQ(read_file(target), "0\n");
}

// Whatever stands at a temporary file's name that no writer made is left:
// a link (to a file a writer would have held), a FIFO.
TEST(TemporaryFilesPosix, OnlyARegularFileIsTaken) {
  const TempDir dir = TempDir::create();
  write_file(dir.path() / "setup.exitcode", "0\n");
  // The link is refused by O_NOFOLLOW, and the FIFO, opened without blocking, by its non-regular
  // type; both give kGone.
  fs::create_symlink("setup.exitcode", dir.path() / "setup.exitcode.tmp12-0");
  ASSERT_EQ(::mkfifo((dir.path() / "list.stdout.tmp12-0").c_str(), 0600), 0);
  EXPECT_TRUE(temporary_files_in(dir.path()).empty());
  for (const char* name : {"setup.exitcode.tmp12-0", "list.stdout.tmp12-0"}) {
    EXPECT_EQ(remove_abandoned_temporary(dir.path() / name), TemporaryFileState::kGone) << name;
  }
  EXPECT_EQ(entry_names(dir.path()).size(), 3u);
}

}  // namespace
}  // namespace platform
