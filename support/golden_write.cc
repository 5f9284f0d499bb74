/*
 * Plans golden-file writes and carries them out. A bless plan reads the current file and yields
 * nothing when its bytes already give the observed value under the check's own reading, so a
 * matching file is left untouched. A dump plan skips that read and always writes. write_golden and
 * prepare_dump_dir turn platform failures, and their own refusals, into GoldenWriteError carrying
 * the offending path.
 */
#include "support/golden_write.h"

#include <string>
#include <system_error>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/replace_file.h"
#include "support/golden.h"

namespace support {
namespace {

// Any platform::Error, whatever its cause, makes the file count as absent, so the plan built on it
// always writes.
std::optional<std::string> bytes_if_readable(const std::filesystem::path& path) {
  try {
    return platform::read_file(path);
  } catch (const platform::Error&) {
    return std::nullopt;
  }
}

// Yields is the same predicate the check uses, so bless and verify agree on what matches. For
// example, old " 2\r\n" with observed 2 returns no write.
template <typename Yields>
std::optional<GoldenWrite> plan_bless(const std::filesystem::path& dir, std::string_view file_name,
                                      std::string new_bytes, Yields yields) {
  GoldenWrite write{dir / file_name, std::nullopt, std::move(new_bytes)};
  write.old_bytes = bytes_if_readable(write.path);
  // The predicate is consulted only when old bytes were read, so a missing or unreadable file
  // falls through to a write.
  if (write.old_bytes && yields(*write.old_bytes)) return std::nullopt;
  return write;
}

// Marking this noreturn lets the catch blocks that call it end without any further path.
[[noreturn]] void refuse(const std::string& what, const std::filesystem::path& path) {
  throw GoldenWriteError(what, path);
}

}  // namespace

// std::to_string gives no padding or plus sign, so -1 becomes "-1\n" and 2 becomes "2\n".
std::string exit_code_file_bytes(std::int32_t observed) {
  return std::to_string(observed) + "\n";
}

std::optional<GoldenWrite> plan_exit_code_bless(const std::filesystem::path& dir,
                                                std::string_view file_name, std::int32_t observed) {
  return plan_bless(
      dir, file_name, exit_code_file_bytes(observed),
      [observed](std::string_view old) { return exit_code_file_yields(old, observed); });
}

std::optional<GoldenWrite> plan_stdout_bless(const std::filesystem::path& dir,
                                             std::string_view file_name,
                                             std::string_view observed) {
  return plan_bless(dir, file_name, std::string(observed),
                    [observed](std::string_view old) { return stdout_file_yields(old, observed); });
}

GoldenWrite plan_exit_code_dump(const std::filesystem::path& dir, std::string_view file_name,
                                std::int32_t observed) {
  // old_bytes stays empty because a dump never reads what the file held.
  return {dir / file_name, std::nullopt, exit_code_file_bytes(observed)};
}

GoldenWrite plan_stdout_dump(const std::filesystem::path& dir, std::string_view file_name,
                             std::string_view observed) {
  return {dir / file_name, std::nullopt, std::string(observed)};
}

void write_golden(const GoldenWrite& write) {
  try {
    // Only platform::Error is translated here; the message keeps the platform's description after
    // the displayed path.
    platform::replace_regular_file(write.path, write.new_bytes);
  } catch (const platform::Error& error) {
    refuse("cannot write " + platform::path_display(write.path) + ": " + error.description(),
           write.path);
  }
}

void prepare_dump_dir(const std::filesystem::path& dump_dir,
                      const std::filesystem::path& golden_dir) {
  const std::string shown = platform::path_display(dump_dir);
  // This comparison comes before anything is created, so a dump directory that is the golden
  // directory is refused without being touched.
  if (platform::same_file(dump_dir, golden_dir)) {
    refuse("the dump directory " + shown + " is the golden directory " +
               platform::path_display(golden_dir),
           dump_dir);
  }
  try {
    platform::create_directories(dump_dir);
  } catch (const platform::Error& error) {
    refuse("cannot make the dump directory " + shown + ": " + error.description(), dump_dir);
  }
  // create_directories takes an existing directory as it is, and fails for a
  // file; this also tells whatever else may stand there.
  std::error_code error;
  // The error_code overload makes a failing status query count as "not a directory" instead of
  // throwing past the refusal.
  if (!std::filesystem::is_directory(dump_dir, error)) {
    refuse("the dump directory " + shown + " is not a directory", dump_dir);
  }
}

}  // namespace support
