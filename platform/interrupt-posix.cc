#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <thread>

#include "platform/error.h"
#include "platform/interruption_signal-posix.h"
#include "platform/outside_interruptions.h"

namespace platform::detail {
namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP};

Interruption interruption_of(int signal) {
  switch (signal) {
    case SIGINT: return Interruption::kInterrupt;
    case SIGHUP: return Interruption::kHangUp;
    default: return Interruption::kTerminate;
  }
}

}  // namespace

// The signals stay blocked in every thread and one thread takes them with
// sigwait, so no signal handler runs at all: nothing async-signal-unsafe can
// happen in one, and the sanitizers' runtimes see ordinary threads.
struct OutsideInterruptions::State {
  sigset_t watched;
  sigset_t old_mask;
  struct sigaction old_pipe {};
  std::atomic<bool> stopping = false;
  std::thread waiter;
};

OutsideInterruptions::OutsideInterruptions(std::function<void(Interruption)> deliver)
    : state_(std::make_unique<State>()) {
  State& state = *state_;
  // A signal the suite was started with ignored (as nohup does for SIGHUP)
  // stays ignored, for the suite and for its children.
  sigemptyset(&state.watched);
  bool any = false;
  for (int signal : kWatched) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) throw Error::os(errno);
    if (current.sa_handler != SIG_IGN) {
      sigaddset(&state.watched, signal);
      any = true;
    }
  }
  if (const int blocked = ::pthread_sigmask(SIG_BLOCK, &state.watched, &state.old_mask);
      blocked != 0) {
    throw Error::os(blocked);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (::sigaction(SIGPIPE, &ignore, &state.old_pipe) != 0) {
    const int error = errno;
    ::pthread_sigmask(SIG_SETMASK, &state.old_mask, nullptr);
    throw Error::os(error);
  }
  if (!any) return;
  try {
    state.waiter = std::thread([&state, deliver = std::move(deliver)] {
      while (true) {
        int signal = 0;
        if (::sigwait(&state.watched, &signal) != 0) continue;
        if (state.stopping.load()) return;
        deliver(interruption_of(signal));
      }
    });
  } catch (const std::system_error& error) {
    ::sigaction(SIGPIPE, &state.old_pipe, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &state.old_mask, nullptr);
    throw Error::custom(ErrorKind::kOther,
                        std::string("cannot start the signal watcher: ") + error.what());
  }
}

OutsideInterruptions::~OutsideInterruptions() {
  State& state = *state_;
  if (state.waiter.joinable()) {
    // The waiter takes this signal itself, directed at its thread, and sees
    // that it is to stop; a signal from outside still pending stays so, and
    // is delivered as usual once the mask is restored.
    state.stopping.store(true);
    int signal = SIGTERM;
    for (int watched : kWatched) {
      if (sigismember(&state.watched, watched) == 1) {
        signal = watched;
        break;
      }
    }
    ::pthread_kill(state.waiter.native_handle(), signal);
    state.waiter.join();
  }
  ::sigaction(SIGPIPE, &state.old_pipe, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &state.old_mask, nullptr);
}

void end_process_as(Interruption why) {
  const int signal = interruption_signal(why);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

}  // namespace platform::detail
