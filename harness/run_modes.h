// What the user asked of the run as a whole beyond selecting and reporting
// (--bless, --dump DIR, --keep-failed-homes): fixed before any case starts,
// and read directly by whatever a case calls (support's golden checks, its
// homes), as libtest's test code reads its TestOpts. A case takes no
// arguments, so the value is process-wide: the driver sets it before the
// first case starts and clears it once every case's thread has been joined
// (run_main), so that while a case runs it only ever reads it; tests set
// their own with a RunModesScope.
#pragma once

#include <filesystem>
#include <optional>

namespace harness {

struct RunModes {
  // --bless: the checks of a golden value hold against what the run
  // observed, and the files that differ are offered for writing.
  bool bless = false;
  // --dump DIR, made ready before any case runs: every observed value goes
  // into it, whatever the case's outcome.
  std::optional<std::filesystem::path> dump_dir = {};
  // --keep-failed-homes: a home a failing (or cut short) case drops stays.
  bool keep_failed_homes = false;
};

// The modes of the run going on: all off outside one.
const RunModes& run_modes() noexcept;

// While it lives, run_modes() is `modes`; the ones set before it, if any,
// take over again afterwards. Set on the thread that starts the cases,
// before any starts, and ended after all have been joined: the value is
// never written while a case's thread reads it.
class RunModesScope {
 public:
  explicit RunModesScope(RunModes modes) noexcept;
  ~RunModesScope();
  RunModesScope(const RunModesScope&) = delete;
  RunModesScope& operator=(const RunModesScope&) = delete;

 private:
  RunModes modes_;
  const RunModes* previous_;
};

}  // namespace harness
