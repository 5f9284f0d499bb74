/*
 * POSIX versions of the system calls main.cc uses. Failures are reported as std::runtime_error
 * carrying strerror text. create_new_file reports an existing file by returning false, so
 * write_log can try the next number.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fixture_kiv/system.h"

extern char** environ;

namespace fixture_kiv {
namespace {

[[noreturn]] void fail(const std::string& what) {
  // strerror reads errno when the message is built, so errno must still hold the failing call's
  // error.
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

void use_binary_output() {
  // POSIX streams write bytes as they are.
}

std::filesystem::path own_executable() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot read /proc/self/exe: " + error.message());
  return self;
}

std::vector<std::string> environment_entries() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  return entries;
}

bool create_new_file(const std::filesystem::path& path, std::string_view bytes) {
  // O_EXCL makes the create atomic: of several calls racing for one name, exactly one opens it and
  // the rest get EEXIST.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    fail("cannot create " + path.string());
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    // A write interrupted by a signal is retried, and a short write continues from where it
    // stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may change errno, so the write error is saved across it.
      const int saved = errno;
      ::close(fd);
      errno = saved;
      fail("cannot write " + path.string());
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) fail("cannot write " + path.string());
  return true;
}

void remove_own_executable(const std::filesystem::path& self) {
  if (::unlink(self.c_str()) != 0) fail("cannot remove " + self.string());
}

void die_by_signal(int signal) {
  // A core limit of zero, the default action and an unblocked signal together let kill end the
  // process without a core file, whatever the parent set up.
  const struct rlimit no_core = {0, 0};
  if (::setrlimit(RLIMIT_CORE, &no_core) != 0) fail("cannot turn core files off");
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  if (::sigemptyset(&action.sa_mask) != 0 || ::sigaction(signal, &action, nullptr) != 0) {
    fail("cannot reset signal " + std::to_string(signal));
  }
  sigset_t only = {};
  if (::sigemptyset(&only) != 0 || ::sigaddset(&only, signal) != 0 ||
      ::sigprocmask(SIG_UNBLOCK, &only, nullptr) != 0) {
    fail("cannot unblock signal " + std::to_string(signal));
  }
  if (::kill(::getpid(), signal) != 0) fail("cannot send signal " + std::to_string(signal));
  // A signal whose default is to be ignored leaves the process alive.
  throw std::runtime_error("signal " + std::to_string(signal) + " did not end the tool");
}

}  // namespace fixture_kiv
