#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <utility>

#include "platform/child.h"
#include "platform/error.h"
#include "platform/interruption_signal-posix.h"
#include "platform/pipe-posix.h"

namespace platform::detail {
namespace {

// posix_spawn takes its arguments and environment as char* for C's sake,
// and writes to none of them.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (const auto& text : texts)
    out.push_back(const_cast<char*>(text.c_str()));
  out.push_back(nullptr);
  return out;
}

// A spawn set-up call that fails would start the child other than it must
// be (a failed close-from hands it every descriptor of the suite), so it is
// a launch error like a failed spawn.
void check_spawn_setup(int result) {
  if (result != 0) throw Error::os(result);
}

class SpawnActions {
 public:
  SpawnActions() { check_spawn_setup(::posix_spawn_file_actions_init(&actions_)); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { check_spawn_setup(::posix_spawnattr_init(&attributes_)); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Waits for the child to end and leaves it unreaped, so that its id, and
// with it its process group's, cannot go to another process while the run
// may still signal the group.
siginfo_t wait_without_reaping(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0) {
    if (errno != EINTR) throw Error::os(errno);
  }
  return info;
}

void reap(pid_t pid) noexcept {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

struct ReadPipe::Native {
  UniqueFd pipe;
  // A pipe of its own that read() polls beside the output: abandon() writes
  // to it.
  Pipe abandon;
};

void ReadPipe::DropNative::operator()(Native* native) const noexcept {
  delete native;
}

std::optional<std::size_t> ReadPipe::read(std::span<char> buffer) {
  if (!native_) return std::nullopt;
  pollfd watched[2] = {{native_->pipe.get(), POLLIN, 0}, {native_->abandon.read.get(), POLLIN, 0}};
  while (true) {
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (watched[1].revents != 0) return std::nullopt;
    if (watched[0].revents == 0) continue;
    const ssize_t n = ::read(native_->pipe.get(), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::nullopt;
  }
}

void ReadPipe::close() noexcept {
  if (native_) native_->pipe.reset();
}

void ReadPipe::abandon() noexcept {
  if (!native_) return;
  // One byte is never drained, so every later poll sees it too. Should the
  // write fail, the pipe already holds one.
  const char byte = 0;
  while (::write(native_->abandon.write.get(), &byte, 1) < 0 && errno == EINTR) {
  }
}

struct ChildProcess::Native {
  // 0 until the child has started.
  pid_t pid = 0;

  ~Native() {
    if (pid > 0) reap(pid);
  }
};

void ChildProcess::DropNative::operator()(Native* native) const noexcept {
  delete native;
}

Termination ChildProcess::wait() {
  const siginfo_t info = wait_without_reaping(native_->pid);
  if (info.si_code == CLD_EXITED) return {.exit_code = info.si_status};
  // CLD_DUMPED is waitid's WCOREDUMP: the kernel reports whether it wrote a
  // core, which depends on the child's RLIMIT_CORE and the system's pattern.
  return {.exit_code = -1, .signal = info.si_status, .core_dumped = info.si_code == CLD_DUMPED};
}

void ChildProcess::interrupt(Interruption why) noexcept {
  if (native_) ::killpg(native_->pid, interruption_signal(why));
}

void ChildProcess::kill() noexcept {
  if (native_) ::killpg(native_->pid, SIGKILL);
}

std::chrono::nanoseconds interruption_settle_time(std::int32_t) {
  // Each child leads a process group of its own, out of reach of the
  // terminal's signals: an interruption reaches it only once the suite has
  // passed it on, and so has marked its run.
  return std::chrono::nanoseconds::zero();
}

std::chrono::nanoseconds interruption_lead() {
  // For the same reason, none: every child is passed the signal.
  return std::chrono::nanoseconds::zero();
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
  check_spawn_setup(
      ::posix_spawn_file_actions_adddup2(actions.get(), input.read.get(), STDIN_FILENO));
  check_spawn_setup(
      ::posix_spawn_file_actions_adddup2(actions.get(), output.write.get(), STDOUT_FILENO));
  check_spawn_setup(
      ::posix_spawn_file_actions_adddup2(actions.get(), errors.write.get(), STDERR_FILENO));
  check_spawn_setup(::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1));

  // The child starts with no blocked signals and SIGPIPE at its default, not
  // with whatever the suite's thread or its parent had set (the suite blocks
  // the interruption signals and ignores SIGPIPE while it watches). It leads
  // a process group of its own: an interruption reaches it and everything
  // it starts through the group, and a signal the tool sends its own group
  // stays in it.
  SpawnAttributes attributes;
  sigset_t empty;
  sigemptyset(&empty);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  check_spawn_setup(::posix_spawnattr_setsigmask(attributes.get(), &empty));
  check_spawn_setup(::posix_spawnattr_setsigdefault(attributes.get(), &defaults));
  check_spawn_setup(::posix_spawnattr_setpgroup(attributes.get(), 0));
  check_spawn_setup(::posix_spawnattr_setflags(
      attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP));

  // The suite's ends are ready before the child starts, so that nothing can
  // fail between its start and its being held.
  StartedChild started;
  started.output = ReadPipe(std::unique_ptr<ReadPipe::Native, ReadPipe::DropNative>(
      new ReadPipe::Native{std::move(output.read), make_pipe()}));
  started.errors = ReadPipe(std::unique_ptr<ReadPipe::Native, ReadPipe::DropNative>(
      new ReadPipe::Native{std::move(errors.read), make_pipe()}));
  std::unique_ptr<ChildProcess::Native, ChildProcess::DropNative> held(new ChildProcess::Native);

  const auto argv_pointers = pointers(argv);
  const auto envp = pointers(environment);

  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(),
                                    argv_pointers.data(), envp.data());
  if (spawned != 0) throw Error::os(spawned);

  // The child's ends now live in the child; closing ours lets the readers see
  // end of output when the child (and anything it started) is done. Nothing
  // is ever written to its standard input, so the suite's end closes at once,
  // before the readers start: a child waiting on its input can never hold up
  // a failed start of a reader.
  held->pid = pid;
  started.process = ChildProcess(std::move(held));
  return started;
}

}  // namespace platform::detail
