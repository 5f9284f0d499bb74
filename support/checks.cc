/*
 * Each check compares an observed value with an expected one and, on a mismatch, calls fail, which
 * throws and ends the case at that point. The exit-code and standard-output checks read their
 * golden files only when called, and they skip all work under --bless. Anything shown beside the
 * message is set before the throwing check, because nothing after that check runs. The contains
 * checks search a view first and copy or take over the text only to build a failure message.
 */
#include "support/checks.h"

#include <string_view>

#include "harness/case_journal.h"
#include "harness/run_modes.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/termination.h"
#include "platform/utf8.h"
#include "support/golden.h"
#include "support/line_diff.h"

namespace support {
namespace {

constexpr std::string_view kEqualityFailed = "assertion `left == right` failed";

}  // namespace

platform::CommandResult run_checked(const platform::Command& command,
                                    std::string_view launch_message) {
  try {
    return run(command);
  } catch (const platform::Error& error) {
    // fail never returns, so the catch needs no return of its own.
    fail(std::string(launch_message) + ": " + error.diagnostic());
  }
}

void check_equal(std::int64_t left, std::int64_t right, std::string_view message) {
  if (left == right) return;
  fail(std::string(kEqualityFailed) + ": " + std::string(message) +
       "\n  left: " + std::to_string(left) + "\n right: " + std::to_string(right));
}

void check_bytes_equal(std::string_view left, std::string right) {
  if (left == right) return;
  harness::Message message(std::string(kEqualityFailed) + "\n  left: ");
  message.append_byte_list(std::string(left));
  message.append("\n right: ");
  message.append_byte_list(std::move(right));
  fail(std::move(message));
}

void check_exit_code(const platform::CommandResult& run, std::string_view key,
                     std::string_view message) {
  // Returning before the golden read means a missing or unreadable golden file never fails a
  // blessing run.
  if (harness::run_modes().bless) return;
  // This read can itself fail the case, with a read or parse message, before any comparison is
  // made.
  const std::int32_t expected = expected_exit_code(key);
  const std::string shown = platform::path_display(golden_dir() / exit_code_file_name(key));
  if (platform::only_without_an_exit(expected)) {
    // Blessed from a crash before crashes were refused.
    harness::note_warning(shown + " holds " + std::to_string(expected) +
                          ", which only a run that did not exit normally gives here; bless the "
                          "case again from a run that exits");
  }
  if (run.exit_code == expected) return;
  // This must come before check_equal, which throws on the mismatch that the line above has
  // established.
  harness::show_beside_message("golden file: " + shown + "\n");
  check_equal(run.exit_code, expected, message);
}

void check_stdout(const platform::CommandResult& run, std::string_view key) {
  if (harness::run_modes().bless) return;
  std::string expected = expected_stdout(key);
  const std::string_view observed = run.stdout_bytes.view();
  if (observed == expected) return;
  // The diff is built while expected is still whole, because check_bytes_equal takes it over by
  // move right after.
  harness::show_beside_message(unified_line_diff(
      platform::path_display(golden_dir() / stdout_file_name(key)), expected, observed));
  check_bytes_equal(observed, std::move(expected));
}

std::string stderr_text(const platform::CommandResult& run) {
  return platform::utf8::decode_lossy(run.stderr_bytes);
}

void check_contains(std::string_view text, std::string_view marker, std::string_view failure_text) {
  // A passing search costs no copy. Only a failure copies the view into an owned string, and
  // check_contains_taking then repeats the search on it.
  if (text.find(marker) != std::string_view::npos) return;
  check_contains_taking(std::string(text), marker, failure_text);
}

void check_contains_taking(std::string&& text, std::string_view marker,
                           std::string_view failure_text) {
  if (text.find(marker) != std::string_view::npos) return;
  harness::Message message{std::string(failure_text)};
  message.append(std::move(text));
  fail(std::move(message));
}

void check_exists(const std::filesystem::path& home, std::string_view relative) {
  if (platform::exists(home / relative)) return;
  fail("assertion failed: home.path().join(\"" + std::string(relative) + "\").exists()");
}

}  // namespace support
