#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>

#include "platform/child.h"
#include "platform/error.h"
#include "platform/pipe-posix.h"

namespace platform::detail {
namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& text : texts)
    out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Waits for the child, retrying on EINTR; returns the raw status.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw Error::os(errno);
  }
  return status;
}

}  // namespace

ReadPipe::ReadPipe(ReadPipe&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

ReadPipe& ReadPipe::operator=(ReadPipe&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

std::optional<std::size_t> ReadPipe::read(std::span<char> buffer) {
  while (true) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::nullopt;
  }
}

void ReadPipe::close() noexcept {
  if (handle_ >= 0) ::close(static_cast<int>(std::exchange(handle_, -1)));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : id_(std::exchange(other.id_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    ChildProcess old(std::move(*this));
    id_ = std::exchange(other.id_, -1);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (id_ > 0) {
    try {
      wait_for(static_cast<pid_t>(id_));
    } catch (...) {
    }
  }
}

std::int32_t ChildProcess::wait() {
  const int status = wait_for(static_cast<pid_t>(std::exchange(id_, -1)));
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

StartedChild start_child(const std::string& program, const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment) {
  Pipe input = make_pipe();
  Pipe output = make_pipe();
  Pipe errors = make_pipe();

  // Every descriptor the suite opens is close-on-exec, and closefrom drops
  // anything else a library may have opened without it, so a child holds
  // exactly its own three pipe ends even when other threads spawn at once.
  SpawnActions actions;
  ::posix_spawn_file_actions_adddup2(actions.get(), input.read.get(), STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), output.write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), errors.write.get(), STDERR_FILENO);
  ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);

  // The child starts with no blocked signals and SIGPIPE at its default, not
  // with whatever the suite's thread or its parent had set.
  SpawnAttributes attributes;
  sigset_t empty;
  sigemptyset(&empty);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigmask(attributes.get(), &empty);
  ::posix_spawnattr_setsigdefault(attributes.get(), &defaults);
  ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  auto argv_texts = argv;
  auto environment_texts = environment;
  auto argv_pointers = pointers(argv_texts);
  auto envp = pointers(environment_texts);

  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(),
                                    argv_pointers.data(), envp.data());
  if (spawned != 0) throw Error::os(spawned);

  // The child's ends now live in the child; closing ours lets the readers see
  // end of output when the child (and anything it started) is done. Nothing
  // is ever written to its standard input, so the suite's end closes at once,
  // before the readers start: a child waiting on its input can never hold up
  // a failed start of a reader.
  return StartedChild{ChildProcess(pid), ReadPipe(output.read.release()),
                      ReadPipe(errors.read.release())};
}

}  // namespace platform::detail
