/*
 * Acts on a case's run under --bless or --dump, before its checks. observe_golden_values returns
 * at once in neither mode. A run that ended abnormally goes to refuse_crash, which notes dump
 * files as left out, makes bless offers whose write throws, then fails the case. Otherwise dump
 * writes each planned file at once and notes it or its failure with the harness. offer hands the
 * harness a planned write with its rendered change, to be carried out later by a lambda sharing
 * ownership of the plan.
 */
#include "support/golden_observed.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "harness/case_journal.h"
#include "harness/command_text.h"
#include "harness/run_modes.h"
#include "platform/path_text.h"
#include "support/fail.h"
#include "support/golden.h"
#include "support/golden_write.h"
#include "support/line_diff.h"
#include "support/tool_command.h"

namespace support {
namespace {

// Old against new, for the report: what the file held (or that it held
// nothing readable), then the line diff.
std::string change_of(const GoldenWrite& write) {
  const std::string shown = platform::path_display(write.path);
  // No old_bytes means nothing readable was there; the diff then runs against "", led by a note
  // saying so.
  std::string change = write.old_bytes ? "" : "    (missing or unreadable until now)\n";
  return change + unified_line_diff(shown, write.old_bytes.value_or(""), write.new_bytes);
}

void offer(std::optional<GoldenWrite> write) {
  // An empty plan offers nothing, as for the " 0\r\n" exit-code file in the bless test.
  if (!write) return;
  // Shared so that the write lambda, which the harness may call after this frame has gone, keeps
  // the plan alive.
  auto planned = std::make_shared<const GoldenWrite>(std::move(*write));
  harness::offer_write({.path = platform::path_to_utf8(planned->path),
                        .change = change_of(*planned),
                        .write = [planned] { write_golden(*planned); }});
}

void dump(const GoldenWrite& write) {
  try {
    write_golden(write);
    harness::note_immediate_write({.path = platform::path_to_utf8(write.path)});
  } catch (const GoldenWriteError& error) {
    harness::note_write_failed(error.what());
  }
}

// The golden files the run settles, under `dir`.
std::vector<std::filesystem::path> files_of(const std::filesystem::path& dir, std::string_view key,
                                            bool compares_stdout) {
  // The exit-code file always comes first, then the stdout file when compared; the crash test
  // relies on this order.
  std::vector<std::filesystem::path> files = {dir / exit_code_file_name(key)};
  if (compares_stdout) files.push_back(dir / stdout_file_name(key));
  return files;
}

// A run that did not exit normally: under --dump, nothing of it is written;
// under --bless, its files are named among those not blessed, and its case
// fails.
void refuse_crash(std::string_view key, const platform::Command& command, bool compares_stdout,
                  const harness::RunModes& modes, const std::string& how) {
  if (modes.dump_dir) {
    // Each dump file is noted as left out with `how` as its reason; the directory itself is never
    // touched.
    for (const auto& file : files_of(*modes.dump_dir, key, compares_stdout)) {
      harness::note_immediate_write(
          {.path = platform::path_to_utf8(file), .left_out_because = how});
    }
  }
  if (!modes.bless) return;
  // Each golden file is still offered so the report lists it among those not blessed.
  for (const auto& file : files_of(golden_dir(), key, compares_stdout)) {
    // Never called: the case fails below.
    harness::offer_write({.path = platform::path_to_utf8(file), .change = "", .write = [] {
                            throw std::logic_error("a crash is never blessed");
                          }});
  }
  // Failing here keeps the case from passing, so the harness never calls the throwing writes
  // offered above.
  fail("the run of " + harness::command_text(command) + " did not exit normally (" + how +
       "); a crash is never blessed");
}

}  // namespace

void observe_golden_values(std::string_view key, const platform::Command& command,
                           const platform::CommandResult& run, bool compares_stdout) {
  const harness::RunModes& modes = harness::run_modes();
  if (!modes.bless && !modes.dump_dir) return;
  // An empty string from abnormal_end means the run exited normally.
  if (const std::string how = abnormal_end(command, run); !how.empty()) {
    refuse_crash(key, command, compares_stdout, modes, how);
    return;
  }

  // When both modes are set, dump runs first, so its files are written whether or not the bless
  // offers are taken later.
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
