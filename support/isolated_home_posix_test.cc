/*
 * Checks on POSIX that list_home names a directory it cannot open instead of failing the whole
 * listing. The listing runs in a forked child, as nobody when the test runs as root, and its text
 * comes back to the parent through a pipe to be compared whole.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "harness/home_listing.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/temp_dir.h"
#include "support/isolated_home.h"

namespace support {
namespace {

namespace fs = std::filesystem;

TEST(ListHomePosix, ADirectoryThatCannotBeReadIsNamedAsNotRead) {
  // Root reads every directory, so the home is listed as nobody, in a child
  // of its own.
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() == 0 && nobody == nullptr) GTEST_SKIP() << "no user named nobody here";
  const platform::TempDir home = platform::TempDir::create();
  fs::create_directories(home.path() / "locked" / "inner");
  platform::write_file(home.path() / "locked" / "secret", "x");
  platform::write_file(home.path() / "open", "12");
  if (::geteuid() == 0) {
    for (const fs::path& path : {home.path(), home.path() / "locked", home.path() / "open"}) {
      // Nobody must own the home to walk it, and must own locked so that mode 0 denies it as the
      // owner; a run as any other user already owns all three.
      ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
    }
  }
  ASSERT_EQ(::chmod((home.path() / "locked").c_str(), 0), 0);

  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls would be strictly right after a fork in
    // a threaded process; this test's process has no other threads.
    ::close(pipe_ends[0]);
    // The group is switched first, as setgid would fail once setuid has given up root; exit codes
    // 10 and 11 tell the parent which step failed.
    if (::geteuid() == 0 && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) {
      ::_exit(10);
    }
    std::string text;
    harness::append_home_listing_text(text, list_home(home.path()));
    const bool whole =
        ::write(pipe_ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(whole ? 0 : 11);
  }
  ::close(pipe_ends[1]);
  std::string text;
  char buffer[512];
  // The parent has closed its own write end, so read returns 0 only once the child's end is closed
  // at exit and the whole text is in.
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod((home.path() / "locked").c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "10: no switch to nobody, 11: a short write";
  // secret and inner sit under the unreadable locked, so only locked and open are counted, and
  // locked carries the reason it was not read.
  EXPECT_EQ(text, "home " + platform::path_to_utf8(home.path()) +
                      " held 2 entries when the case ended:\n"
                      "  dir   locked (not read: Permission denied)\n"
                      "  file  open (2 bytes)\n");
}

}  // namespace
}  // namespace support
