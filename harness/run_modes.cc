#include "harness/run_modes.h"

#include <utility>

namespace harness {

namespace {

const RunModes kNoModes{};

// The one piece of process-wide state of the run's modes: null outside a
// run.
const RunModes* current_modes = nullptr;

}  // namespace

const RunModes& run_modes() noexcept {
  return current_modes ? *current_modes : kNoModes;
}

RunModesScope::RunModesScope(RunModes modes) noexcept
    : modes_(std::move(modes)), previous_(current_modes) {
  current_modes = &modes_;
}

RunModesScope::~RunModesScope() {
  current_modes = previous_;
}

}  // namespace harness
