#include "platform/running_children.h"

#include <algorithm>

namespace platform::detail {

RunRegistry& run_registry() {
  static RunRegistry registry;
  return registry;
}

void mark_runs_cut_short(RunRegistry& registry) {
  registry.refusing = true;
  for (RegisteredChild* run : registry.runs)
    run->cut_short_ = true;
}

void interrupt_runs(RunRegistry& registry, Interruption why) {
  registry.refusing = true;
  for (RegisteredChild* run : registry.runs) {
    run->cut_short_ = true;
    run->child_.process.interrupt(why);
  }
}

void kill_runs(RunRegistry& registry) {
  registry.refusing = true;
  for (RegisteredChild* run : registry.runs) {
    run->cut_short_ = true;
    run->child_.process.kill();
    // What is still open after the kill is held by a process that left the
    // child's group (or job): the run stops waiting for it rather than
    // wait as long as that process lives.
    run->child_.output.abandon();
    run->child_.errors.abandon();
  }
}

RegisteredChild::RegisteredChild(const std::string& program, const std::vector<std::string>& argv,
                                 const std::vector<std::string>& environment) {
  RunRegistry& registry = run_registry();
  std::lock_guard lock(registry.mutex);
  if (registry.refusing) throw Interrupted();
  // Room first, so that a child once started is always on the list.
  registry.runs.reserve(registry.runs.size() + 1);
  child_ = start_child(program, argv, environment);
  registry.runs.push_back(this);
}

RegisteredChild::~RegisteredChild() {
  if (!waited_) {
    try {
      child_.process.wait();
    } catch (...) {
    }
  }
  RunRegistry& registry = run_registry();
  {
    std::lock_guard lock(registry.mutex);
    std::erase(registry.runs, this);
  }
  registry.changed.notify_all();
}

std::int32_t RegisteredChild::wait() {
  waited_ = true;
  return child_.process.wait();
}

bool RegisteredChild::await_cut_short(std::chrono::nanoseconds limit) {
  RunRegistry& registry = run_registry();
  std::unique_lock lock(registry.mutex);
  if (!registry.watched || limit <= std::chrono::nanoseconds::zero()) return cut_short_;
  return registry.changed.wait_for(lock, limit, [&] { return cut_short_ || !registry.watched; }) &&
         cut_short_;
}

bool RegisteredChild::cut_short() {
  std::lock_guard lock(run_registry().mutex);
  return cut_short_;
}

}  // namespace platform::detail
