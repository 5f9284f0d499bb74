// One run of a case's contract as either platform's reproduction block
// makes it (reproduction.h): its command, its words and how the case judges
// it. How a shell runs it, checks that it starts and compares its status is
// the platform's own (reproduction-posix.cc, reproduction-windows.cc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "support/contract.h"

namespace support {

// What the case judges of a run.
enum class RunJudgement {
  // Nothing: it is made once every check passed, and whatever it does is
  // ignored.
  kIgnored,
  // Only that it starts.
  kStarts,
  // Its exit code, against the golden one.
  kGoldenExit,
  // Its exit code, against a golden file that could not be read: no status
  // meets it.
  kNoGolden,
};

struct ReproducedRun {
  // The command the case makes, on the block's stand-in home.
  platform::Command command;
  // "run 2".
  std::string label;
  // The line the block prints before the run: what it is, and how the case
  // judges it ("-- run 1: stop --all; the case wants exit code 0, as
  // stop_all.exitcode holds it").
  std::string heading;
  RunJudgement judgement = RunJudgement::kIgnored;
  // Whether the block checks that the program is there to start: a direct
  // run that is judged. bash, which a piped run starts, is started whatever
  // script it then fails on; its status says the rest.
  bool must_start = false;
  // The golden exit code, for kGoldenExit.
  std::int32_t golden = 0;
  // What the block stops with when the status is not as judged; empty for
  // a run whose status is not judged.
  std::string stop;

  // What the block stops with when the program is not there to start,
  // `why` saying so as the platform looks for it.
  std::string not_started(std::string_view why) const;
};

// Writes a golden exit code as the block's shell compares it.
using ShownExitCode = std::string (*)(std::int32_t golden);

// Run `number` (from 1) of a contract, its command made on `home` as the
// case makes it on its own (KIV_BINARY read now), the golden exit code read
// now and written by `shown`.
ReproducedRun reproduced_run(const contract::Run& run, std::size_t number,
                             const std::filesystem::path& home, ShownExitCode shown);

}  // namespace support
