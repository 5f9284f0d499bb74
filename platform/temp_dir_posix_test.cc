#include "platform/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/testing/collect_removal_failures.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_name.h"
#include "platform/thread_listener.h"
#include "platform/unique_fd-posix.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, IsAPrivateDirectoryNamedDotTmpAndSixAlphanumerics) {
  fs::path where;
  {
    const TempDir dir = TempDir::create();
    where = dir.path();
    EXPECT_EQ(where.parent_path(), system_temp_directory());
    EXPECT_TRUE(is_temp_dir_name(where.filename().string())) << where;
    struct stat status {};
    ASSERT_EQ(::lstat(where.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
  }
  EXPECT_FALSE(fs::exists(where));
}

TEST(TempDir, DropRemovesTheWholeTreeButNothingBehindALink) {
  const TempDir outside = TempDir::create();
  std::ofstream(outside.path() / "keep") << "precious";
  fs::path where;
  {
    const TempDir dir = TempDir::create();
    where = dir.path();
    fs::create_directories(where / "a/b/c");
    std::ofstream(where / "a/b/c/file") << "x";
    fs::create_directory_symlink(outside.path(), where / "a/link");
    fs::create_directories(where / "locked/inner");
    std::ofstream(where / "locked/inner/file") << "y";
    fs::permissions(where / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_FALSE(fs::exists(where));
  EXPECT_TRUE(fs::exists(outside.path() / "keep"));
}

TEST(TempDir, TheTemporaryDirectoryIsAbsoluteAndAnEmptyTmpdirIsUnset) {
  {
    const ScopedEnv tmpdir("TMPDIR", "relative/tmp");
    EXPECT_EQ(system_temp_directory(), fs::current_path() / "relative/tmp");
  }
  for (const auto& value : {std::optional<std::string>(""), std::optional<std::string>()}) {
    const ScopedEnv tmpdir("TMPDIR", value);
    EXPECT_EQ(system_temp_directory(), "/tmp");
  }
}

TEST(TempDir, AMissingFileOrTooLongTemporaryDirectoryIsNamedInTheError) {
  const TempDir parent = TempDir::create();
  std::ofstream(parent.path() / "file") << "not a directory";
  // A name longer than a file system's names may be (ENAMETOOLONG).
  const std::string too_long(300, 'n');
  for (const std::string& name : {std::string("missing"), std::string("file"), too_long}) {
    const ScopedEnv tmpdir("TMPDIR", (parent.path() / name).string());
    try {
      TempDir::create();
      ADD_FAILURE() << "created a home in " << name;
    } catch (const Error& error) {
      EXPECT_EQ(error.path().parent_path(), parent.path() / name);
      EXPECT_NE(error.diagnostic().find("path: \"" + (parent.path() / name).string()),
                std::string::npos)
          << error.diagnostic();
    }
  }
}

// Builds a chain of `depth` directories under `top`, relative to each other so
// that no path grows beyond the system's limit.
void make_chain(const fs::path& top, int depth) {
  UniqueFd current(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(current);
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(::mkdirat(current.get(), "d", 0700), 0) << i;
    current = UniqueFd(::openat(current.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(current) << i;
  }
  ASSERT_EQ(::mkdirat(current.get(), "last", 0700), 0);
}

class ScopedDescriptorLimit {
 public:
  explicit ScopedDescriptorLimit(rlim_t soft) {
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &old_), 0);
    rlimit lowered = old_;
    lowered.rlim_cur = soft;
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~ScopedDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &old_); }

 private:
  rlimit old_{};
};

TEST(TempDir, RemovesChainsDeeperThanTheDescriptorLimitAndTheStack) {
  for (const int depth : {1100, 20000}) {
    fs::path where;
    {
      // Declared first, so that the drop below still runs under it.
      const ScopedDescriptorLimit limit(64);
      const TempDir dir = TempDir::create();
      where = dir.path();
      make_chain(where, depth);
    }
    EXPECT_FALSE(fs::exists(where)) << depth;
  }
}

// The lowest descriptor not in use: every one below it is taken.
int lowest_free_descriptor() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  ::close(fd);
  return fd;
}

TEST(TempDir, ADirectoryThatCannotBeRemovedGoesToTheThreadsCollector) {
  std::vector<fs::path> left;
  fs::path where;
  {
    const CollectRemovalFailures collect(left);
    // UBSan vets the first virtual call on a type through a pipe, which it
    // cannot make once descriptors run out, and would then take the call for
    // one on a broken object: vetted here, while descriptors are free.
    ASSERT_EQ(thread_listener()->held_output_delay(), kDefaultHeldOutputDelay);
    // Out of descriptors, the removal cannot open the tree to empty it; made
    // and filled, the tree needs none. Declared first, so that the drop
    // below still runs under it.
    const ScopedDescriptorLimit limit(static_cast<rlim_t>(lowest_free_descriptor()));
    const TempDir dir = TempDir::create();
    where = dir.path();
    fs::create_directories(where / "sub" / "deeper");
  }
  EXPECT_EQ(left, std::vector<fs::path>{where});
  EXPECT_TRUE(fs::exists(where / "sub" / "deeper"));
  EXPECT_TRUE(remove_tree_fully(where));
  EXPECT_FALSE(fs::exists(where));
}

// Runs `body` in a child process as an ordinary user when the tests run as
// root, since root may open any directory whatever its mode.
int as_ordinary_user(void (*body)()) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TempDir, RemovesDirectoriesTheirOwnerCannotListOrEnter) {
  const int status = as_ordinary_user([] {
    char parent_template[] = "/tmp/golden-removal-XXXXXX";
    if (::mkdtemp(parent_template) == nullptr) ::_exit(4);
    const fs::path parent = parent_template;
    fs::path where;
    {
      const TempDir dir = TempDir::create_in(parent, random_temp_suffix);
      where = dir.path();
      for (const auto* sub : {"none/inner", "write_only/inner", "top_none"}) {
        fs::create_directories(where / sub);
        std::ofstream(where / sub / "file") << "x";
      }
      fs::permissions(where / "none", fs::perms::none);
      fs::permissions(where / "write_only", fs::perms::owner_write | fs::perms::owner_exec);
      fs::permissions(where / "top_none", fs::perms::none);
      fs::permissions(where, fs::perms::none);
    }
    const bool gone = !fs::exists(where);
    ::rmdir(parent.c_str());
    ::_exit(gone ? 0 : 1);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace platform
