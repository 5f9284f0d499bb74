#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>
#include <system_error>
#include <thread>

#include "platform/environment.h"
#include "platform/error.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/program_lookup.h"

namespace platform {
namespace {

// The suite's environment with each override replacing the variable of the
// same name; overrides keep their order after the inherited entries.
std::vector<std::string> child_environment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> entries;
  for (auto& entry : environment_entries()) {
    const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [override_name, value] : overrides) {
      if (same_env_name(name, override_name)) replaced = true;
    }
    if (!replaced) entries.push_back(std::move(entry));
  }
  for (const auto& [name, value] : overrides)
    entries.push_back(name + "=" + value);
  return entries;
}

std::optional<std::string_view> path_variable(const std::vector<std::string>& entries) {
  for (const auto& entry : entries) {
    if (entry.starts_with("PATH=")) return std::string_view(entry).substr(5);
  }
  return std::nullopt;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& text : texts)
    out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

// Reads the descriptor to its end. A read error leaves the stream empty: the
// run is judged on what the child reports, not on how its output arrived.
// Our end is then closed, so that a child still writing meets a broken pipe
// instead of blocking on a pipe nobody reads. Should memory run out, the rest
// is read and dropped for the same reason.
void drain(UniqueFd& fd, ByteBuffer& out) {
  constexpr std::size_t kChunk = 64 * 1024;
  char discard[4096];
  bool keeping = true;
  while (true) {
    char* room = discard;
    std::size_t room_size = sizeof discard;
    if (keeping) {
      try {
        room = out.prepare(kChunk);
        room_size = kChunk;
      } catch (const std::bad_alloc&) {
        keeping = false;
        out.clear();
        continue;
      }
    }
    const ssize_t n = ::read(fd.get(), room, room_size);
    if (n > 0) {
      if (keeping) out.commit(static_cast<std::size_t>(n));
    } else if (n == 0) {
      return;
    } else if (errno != EINTR) {
      out.clear();
      fd.reset();
      return;
    }
  }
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

// Reaps a started child on every way out, so that no zombie outlives a run
// whose bookkeeping failed half-way.
class ChildReaper {
 public:
  explicit ChildReaper(pid_t pid) : pid_(pid) {}
  ~ChildReaper() {
    if (pid_ > 0) {
      try {
        wait_for(pid_);
      } catch (...) {
      }
    }
  }
  ChildReaper(const ChildReaper&) = delete;
  ChildReaper& operator=(const ChildReaper&) = delete;
  int wait() { return wait_for(std::exchange(pid_, 0)); }

 private:
  pid_t pid_;
};

}  // namespace

ProcessResult run_process(const ProcessSpec& spec) {
  auto environment = child_environment(spec.env_overrides);
  const auto suite_path = get_env("PATH");
  const std::string program =
      find_program(spec.program, path_variable(environment),
                   suite_path ? std::optional<std::string_view>(*suite_path) : std::nullopt);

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

  std::vector<std::string> argv_texts;
  argv_texts.reserve(spec.args.size() + 1);
  argv_texts.push_back(spec.program);
  argv_texts.insert(argv_texts.end(), spec.args.begin(), spec.args.end());
  auto argv = pointers(argv_texts);
  auto envp = pointers(environment);

  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(),
                                    argv.data(), envp.data());
  if (spawned != 0) throw Error::os(spawned);
  ChildReaper child(pid);

  // The child's ends now live in the child; closing ours lets the readers see
  // end of output when the child (and anything it started) is done. Nothing
  // is ever written to its standard input, so the suite's end closes at once,
  // before the readers start: a child waiting on its input can never hold up
  // a failed start of a reader.
  input.read.reset();
  output.write.reset();
  errors.write.reset();
  input.write.reset();

  ProcessResult result;
  {
    std::jthread stdout_reader;
    std::jthread stderr_reader;
    try {
      stdout_reader = std::jthread([&] { drain(output.read, result.stdout_bytes); });
      stderr_reader = std::jthread([&] { drain(errors.read, result.stderr_bytes); });
    } catch (const std::system_error& error) {
      // A stream nobody will read is closed, so that the child meets a broken
      // pipe there instead of blocking, and can end and be reaped.
      if (!stdout_reader.joinable()) output.read.reset();
      errors.read.reset();
      throw Error::os(error.code().value());
    }
    const int status = child.wait();
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return result;
}

}  // namespace platform
