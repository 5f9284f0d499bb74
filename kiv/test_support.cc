/*
 * Runs the built kiv binary as a child process for tests: Child starts it with a temporary file as
 * standard input, pipes for its output and error, and a chosen QEL_HOME; wait drains both pipes
 * and reaps it into a RunResult. TempDir gives a scratch directory removed afterwards, and tree
 * and read_file inspect what kiv left on disk.
 */
#include "kiv/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

// The current environment, which child_environment copies as the base for each child.
extern char** environ;

namespace kiv::testing {
namespace {

[[noreturn]] void throw_errno(const std::string& what, int error = errno) {
  throw std::system_error(error, std::generic_category(), what);
}

std::filesystem::path temp_base() {
  const char* tmpdir = std::getenv("TMPDIR");
  return (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
}

// The child's standard input comes from an unlinked temporary file rather
// than a pipe: a child that exits without reading (deliver to an offline
// target does) can then never make the test die of SIGPIPE, and no writer
// thread is needed however large the input.
UniqueFd input_file(std::string_view data) {
  std::string templ = (temp_base() / "kiv_input.XXXXXX").string();
  UniqueFd fd(::mkostemp(templ.data(), O_CLOEXEC));
  if (!fd.valid()) throw_errno("mkostemp");
  ::unlink(templ.c_str());
  while (!data.empty()) {
    const ssize_t n = ::write(fd.get(), data.data(), data.size());
    if (n < 0) throw_errno("write");
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  // Rewound so the child reads from the first byte rather than from where writing stopped.
  if (::lseek(fd.get(), 0, SEEK_SET) != 0) throw_errno("lseek");
  return fd;
}

// Both ends close on exec, so children started together do not hold each
// other's pipes open.
std::array<UniqueFd, 2> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw_errno("pipe2");
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Any QEL_HOME inherited from the test run is dropped, so a child sees one only when the
// invocation sets it; an empty optional leaves it unset.
std::vector<std::string> child_environment(const std::optional<std::string>& qel_home) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).starts_with("QEL_HOME=")) continue;
    env.emplace_back(*entry);
  }
  if (qel_home) env.push_back("QEL_HOME=" + *qel_home);
  return env;
}

// The pointers point into `strings`, which must outlive them and not be resized; the trailing null
// ends the array as exec expects.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings)
    result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

class FileActions {
 public:
  FileActions() { ::posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

TempDir::TempDir() {
  std::string templ = (temp_base() / "kiv_test.XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) throw_errno("mkdtemp");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The dup2 actions put the input file and the pipes' write ends on the child's descriptors 0, 1
// and 2; the parent keeps only the read ends, and its write ends close when out and err go out of
// scope, so wait sees end of file once the child exits.
Child::Child(const Invocation& invocation) {
  UniqueFd input = input_file(invocation.input);
  auto out = make_pipe();
  auto err = make_pipe();

  FileActions actions;
  ::posix_spawn_file_actions_adddup2(actions.get(), input.get(), STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), out[1].get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), err[1].get(), STDERR_FILENO);
  if (!invocation.cwd.empty()) {
    ::posix_spawn_file_actions_addchdir_np(actions.get(), invocation.cwd.c_str());
  }

  std::vector<std::string> argv_strings{KIV_PATH};
  argv_strings.insert(argv_strings.end(), invocation.args.begin(), invocation.args.end());
  std::vector<std::string> env_strings = child_environment(invocation.qel_home);
  std::vector<char*> argv = pointers(argv_strings);
  std::vector<char*> envp = pointers(env_strings);

  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, KIV_PATH, actions.get(), nullptr, argv.data(), envp.data());
  // posix_spawn returns its error number rather than setting errno, so that number is passed on.
  if (error != 0) throw_errno("posix_spawn " KIV_PATH, error);
  pid_ = pid;
  out_ = std::move(out[0]);
  err_ = std::move(err[0]);
}

// The moved-from Child gets pid -1, so its destructor neither kills nor waits.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_(std::move(other.out_)),
      err_(std::move(other.err_)) {}

// Kills and reaps a child that was never waited on, so no process or zombie outlives the test.
Child::~Child() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

RunResult Child::wait() {
  RunResult result;
  // Both pipes are read together so a child filling one pipe while the test blocks on the other
  // cannot deadlock.
  std::array<pollfd, 2> fds{{{out_.get(), POLLIN, 0}, {err_.get(), POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw_errno("poll");
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;  // poll skips negative descriptors
        --open;
      }
    }
  }

  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) throw_errno("waitpid");
  }
  pid_ = -1;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Lets gtest print a RunResult in failure messages, with out and err quoted.
void PrintTo(const RunResult& result, std::ostream* os) {
  *os << "{exit " << result.exit_code << ", out " << ::testing::PrintToString(result.out)
      << ", err " << ::testing::PrintToString(result.err) << "}";
}

// Every path under root, relative and sorted, so a test can compare a directory's contents with a
// fixed list.
std::vector<std::string> tree(const std::filesystem::path& root) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    paths.push_back(std::filesystem::relative(entry.path(), root).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace kiv::testing
