// The directories a TempDir could not remove when it was dropped. A
// destructor can neither throw nor report, so what it leaves behind is handed
// to a collector that the thread's owner installs (the harness, for the case
// it runs on the thread), which can try again later and name what still
// stands.
#pragma once

#include <filesystem>
#include <vector>

namespace platform {

class CollectRemovalFailures {
 public:
  // From now until this is destroyed, what a TempDir dropped on this thread
  // leaves behind is added to `paths`; the collector installed before this
  // one, if any, takes over again afterwards.
  explicit CollectRemovalFailures(std::vector<std::filesystem::path>& paths) noexcept;
  CollectRemovalFailures(const CollectRemovalFailures&) = delete;
  CollectRemovalFailures& operator=(const CollectRemovalFailures&) = delete;
  ~CollectRemovalFailures();

  // Hands `path` to the collector installed on this thread; without one, or
  // without the memory to keep it, it is dropped.
  static void note(const std::filesystem::path& path) noexcept;

 private:
  std::vector<std::filesystem::path>& paths_;
  CollectRemovalFailures* previous_;
};

}  // namespace platform
