// Test-only: keeps what the TempDirs dropped on the calling thread could not
// remove, as the harness keeps it for the case a thread runs.
#pragma once

#include <filesystem>
#include <new>
#include <vector>

#include "platform/thread_listener.h"

namespace platform {

class CollectRemovalFailures final : public ThreadListener {
 public:
  explicit CollectRemovalFailures(std::vector<std::filesystem::path>& paths) noexcept
      : paths_(paths), listening_(*this) {}

  void removal_failed(const std::filesystem::path& path) noexcept override {
    try {
      paths_.push_back(path);
    } catch (const std::bad_alloc&) {
      // The test's own expectation then fails.
    }
  }

 private:
  std::vector<std::filesystem::path>& paths_;
  ListenOnThisThread listening_;
};

}  // namespace platform
