#include "platform/thread_listener.h"

namespace platform {

namespace {

// The one piece of state per thread: how a thread's owner hears of what
// happens deep in the code it runs.
thread_local ThreadListener* current_listener = nullptr;

}  // namespace

ThreadListener* thread_listener() noexcept {
  return current_listener;
}

ListenOnThisThread::ListenOnThisThread(ThreadListener& listener) noexcept
    : previous_(current_listener) {
  current_listener = &listener;
}

ListenOnThisThread::~ListenOnThisThread() {
  current_listener = previous_;
}

}  // namespace platform
