#include "platform/removal_failures.h"

#include <new>

namespace platform {

namespace {

// The one piece of state per thread: without it a TempDir dropped deep in a
// case could not tell the harness that its directory stays.
thread_local CollectRemovalFailures* current_collector = nullptr;

}  // namespace

CollectRemovalFailures::CollectRemovalFailures(std::vector<std::filesystem::path>& paths) noexcept
    : paths_(paths), previous_(current_collector) {
  current_collector = this;
}

CollectRemovalFailures::~CollectRemovalFailures() {
  current_collector = previous_;
}

void CollectRemovalFailures::note(const std::filesystem::path& path) noexcept {
  if (current_collector == nullptr) return;
  try {
    current_collector->paths_.push_back(path);
  } catch (const std::bad_alloc&) {
    // Nothing else can be done from a destructor.
  }
}

}  // namespace platform
