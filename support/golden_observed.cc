#include "support/golden_observed.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "harness/case_journal.h"
#include "harness/run_modes.h"
#include "platform/path_text.h"
#include "support/golden.h"
#include "support/golden_write.h"
#include "support/line_diff.h"

namespace support {
namespace {

// Old against new, for the report: what the file held (or that it held
// nothing readable), then the line diff.
std::string change_of(const GoldenWrite& write) {
  const std::string shown = platform::path_display(write.path);
  std::string change = write.old_bytes ? "" : "    (missing or unreadable until now)\n";
  return change + unified_line_diff(shown, write.old_bytes.value_or(""), write.new_bytes);
}

void offer(std::optional<GoldenWrite> write) {
  if (!write) return;
  auto planned = std::make_shared<const GoldenWrite>(std::move(*write));
  harness::offer_write({.path = platform::path_to_utf8(planned->path),
                        .change = change_of(*planned),
                        .write = [planned] { write_golden(*planned); }});
}

void dump(const GoldenWrite& write) {
  try {
    write_golden(write);
  } catch (const GoldenWriteError& error) {
    harness::note_write_failed(error.what());
  }
}

}  // namespace

void observe_golden_values(std::string_view key, const platform::CommandResult& run,
                           bool compares_stdout) {
  const harness::RunModes& modes = harness::run_modes();
  if (modes.dump_dir) {
    dump(plan_exit_code_dump(*modes.dump_dir, exit_code_file_name(key), run.exit_code));
    if (compares_stdout) {
      dump(plan_stdout_dump(*modes.dump_dir, stdout_file_name(key), run.stdout_bytes.view()));
    }
  }
  if (modes.bless) {
    offer(plan_exit_code_bless(golden_dir(), exit_code_file_name(key), run.exit_code));
    if (compares_stdout) {
      offer(plan_stdout_bless(golden_dir(), stdout_file_name(key), run.stdout_bytes.view()));
    }
  }
}

}  // namespace support
