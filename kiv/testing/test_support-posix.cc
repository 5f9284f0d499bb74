/*
 * Starts a program with posix_spawn, with its standard input read from a prepared temporary file
 * and its standard output and error captured through two pipes, and creates and removes scratch
 * directories. The Child constructor builds the input file, the pipes, file actions that move them
 * onto descriptors 0 to 2, and an environment with QEL_HOME replaced. It then keeps the pid and
 * the pipes' read ends in a Running record. wait() drains both pipes to end of file and reaps the
 * child; the destructor kills and reaps any child that wait() has not reaped.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>

#include "kiv/file_handle.h"
#include "kiv/testing/test_support.h"

extern char** environ;

namespace kiv::test_support {
namespace {

// The default argument reads errno at the call. posix_spawn returns its error number instead of
// setting errno, so that caller passes the number itself.
[[noreturn]] void throw_errno(const std::string& what, int error = errno) {
  throw std::system_error(error, std::generic_category(), what);
}

int fd_of(const FileHandle& file) {
  return static_cast<int>(file.get());
}

std::filesystem::path temp_base() {
  const char* tmpdir = std::getenv("TMPDIR");
  return (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
}

// The child's standard input comes from an unlinked temporary file rather
// than a pipe: a child that exits without reading (deliver to an offline
// target does) can then never make the test die of SIGPIPE, and no writer
// thread is needed however large the input.
FileHandle input_file(std::string_view data) {
  std::string templ = (temp_base() / "kiv_input.XXXXXX").string();
  // O_CLOEXEC keeps this descriptor out of children; the child gets its standard input through
  // dup2, whose copy does not close on exec. Unlinking the name at once leaves the data reachable
  // only through open descriptors.
  FileHandle fd(::mkostemp(templ.data(), O_CLOEXEC));
  if (!fd.valid()) throw_errno("mkostemp");
  ::unlink(templ.c_str());
  while (!data.empty()) {
    const ssize_t n = ::write(fd_of(fd), data.data(), data.size());
    if (n < 0) throw_errno("write");
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  // The child shares this file's offset, so without rewinding it would start at the end and read
  // nothing.
  if (::lseek(fd_of(fd), 0, SEEK_SET) != 0) throw_errno("lseek");
  return fd;
}

// Both ends close on exec, so children started together do not hold each
// other's pipes open.
std::array<FileHandle, 2> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw_errno("pipe2");
  return {FileHandle(fds[0]), FileHandle(fds[1])};
}

std::vector<std::string> child_environment(const std::optional<std::filesystem::path>& qel_home) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).starts_with("QEL_HOME=")) continue;
    env.emplace_back(*entry);
  }
  if (qel_home) env.push_back("QEL_HOME=" + qel_home->string());
  return env;
}

// The pointers point into `strings`, which must outlive them unchanged; the trailing null ends
// argv and envp.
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

struct Child::Running {
  pid_t pid = -1;
  FileHandle out;
  FileHandle err;
};

Child::Child(Child&& other) noexcept = default;

std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(text);
}

std::string path_utf8(const std::filesystem::path& path) {
  return path.string();
}

TempDir::TempDir() {
  std::string templ = (temp_base() / "kiv_test.XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) throw_errno("mkdtemp");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// When the constructor returns, the parent's input descriptor and pipe write ends close, so each
// pipe reaches end of file once the child's copies are closed too.
Child::Child(const Invocation& invocation) {
  FileHandle input = input_file(invocation.input);
  auto out = make_pipe();
  auto err = make_pipe();

  FileActions actions;
  ::posix_spawn_file_actions_adddup2(actions.get(), fd_of(input), STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), fd_of(out[1]), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), fd_of(err[1]), STDERR_FILENO);
  if (!invocation.cwd.empty()) {
    ::posix_spawn_file_actions_addchdir_np(actions.get(), invocation.cwd.c_str());
  }

  const std::string program = invocation.program.string();
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), invocation.args.begin(), invocation.args.end());
  std::vector<std::string> env_strings = child_environment(invocation.qel_home);
  std::vector<char*> argv = pointers(argv_strings);
  std::vector<char*> envp = pointers(env_strings);

  pid_t pid = -1;
  const int error =
      ::posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), envp.data());
  if (error != 0) throw_errno("posix_spawn " + program, error);
  running_ = std::make_unique<Running>(Running{pid, std::move(out[0]), std::move(err[0])});
}

Child::~Child() {
  if (!running_ || running_->pid < 0) return;
  ::kill(running_->pid, SIGKILL);
  // Reaping after SIGKILL keeps the child from staying a zombie; only an interrupted waitpid is
  // retried.
  while (::waitpid(running_->pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

RunResult Child::wait() {
  RunResult result;
  // Both pipes are read as data arrives. Reading one to its end first could stall while the child
  // blocks writing to the other, full pipe.
  std::array<pollfd, 2> fds{{{fd_of(running_->out), POLLIN, 0}, {fd_of(running_->err), POLLIN, 0}}};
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
      // Zero bytes means end of file, and a failed read other than EINTR also ends that stream, so
      // the loop stops once both have ended.
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;  // poll skips negative descriptors
        --open;
      }
    }
  }

  int status = 0;
  while (::waitpid(running_->pid, &status, 0) < 0) {
    if (errno != EINTR) throw_errno("waitpid");
  }
  // The child is marked reaped so the destructor does not signal a pid that may have been reused.
  running_->pid = -1;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace kiv::test_support
