/*
 * Builds and recognises the names of the temporary files a writer puts beside its target, lists
 * those found in a directory, and asks the platform's take_temporary_file what holds one. A
 * target's file name given to temporary_file_name, with a pid above 0 and an attempt below
 * kTemporaryFileAttempts, comes back from temporary_file_target. temporary_files_in keeps only
 * entries that parser accepts and that are regular files. temporary_file_state and
 * remove_abandoned_temporary differ only in whether the platform call may unlink.
 */
#include "platform/temporary_files.h"

#include <algorithm>
#include <system_error>

#include "platform/error.h"
#include "platform/path_text.h"

namespace platform {

namespace {

constexpr std::string_view kMark = ".tmp";

// Whether `digits` is a decimal number without a leading zero, and at most
// `most` when given.
bool is_plain_number(std::string_view digits, std::optional<std::uint64_t> most = std::nullopt) {
  // Twenty digits would pass any process id a system gives.
  if (digits.empty() || digits.size() > 20 || digits.front() == '0') return false;
  // Rejects signs, spaces and letters, so "a.tmp+1-0" and "a.tmp1x-0" fail here.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // The value is checked after each digit, so it stops once past `most`: with most 99, "100" fails
  // at its third digit.
  if (!most) return true;
  std::uint64_t value = 0;
  for (const char c : digits) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > *most) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path temporary_file_name(const std::filesystem::path& target, std::uint64_t pid,
                                          int attempt) {
  std::filesystem::path name = target;
  name += std::string(kMark) + std::to_string(pid) + "-" + std::to_string(attempt);
  return name;
}

std::optional<std::string> temporary_file_target(std::string_view file_name) {
  const std::size_t dash = file_name.rfind('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view attempt = file_name.substr(dash + 1);
  // "0" is let through on its own because is_plain_number rejects any leading zero, which would
  // include it; "00" and "01" still fail.
  const bool attempt_fits =
      attempt == "0" ||
      is_plain_number(attempt, static_cast<std::uint64_t>(kTemporaryFileAttempts - 1));
  if (!attempt_fits) return std::nullopt;
  // Searches back from the dash for the last ".tmp", so "a.tmp9.tmp12-3" splits at the second mark
  // and gives "a.tmp9"; a mark at 0 would leave an empty target, as in ".tmp12-0".
  const std::size_t mark = file_name.rfind(kMark, dash);
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  // The pid has no upper bound but must be a plain number: "a.tmp-0" fails as empty, "a.tmp0-0" on
  // its leading zero.
  if (!is_plain_number(file_name.substr(mark + kMark.size(), dash - mark - kMark.size()))) {
    return std::nullopt;
  }
  return std::string(file_name.substr(0, mark));
}

std::vector<std::filesystem::path> temporary_files_in(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  std::error_code error;
  // Only a missing directory returns nothing; any other open error skips the loop and is thrown
  // below.
  fs::directory_iterator entries(dir, error);
  if (error == std::errc::no_such_file_or_directory) return found;
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    if (!temporary_file_target(path_to_utf8(entries->path().filename()))) continue;
    std::error_code status_error;
    // symlink_status judges a link itself rather than what it names; an entry whose status cannot
    // be read is not regular, so it is skipped rather than thrown.
    if (entries->symlink_status(status_error).type() == fs::file_type::regular) {
      found.push_back(entries->path());
    }
  }
  // std::filesystem words its errors as errno values on every platform,
  // which Error::os would read as the system's own codes on Windows.
  if (error) throw Error::custom(ErrorKind::kOther, error.message(), dir);
  // Sorting the paths gives a listing in name order, whatever order the directory yields.
  std::sort(found.begin(), found.end());
  return found;
}

TemporaryFileState temporary_file_state(const std::filesystem::path& path) {
  return detail::take_temporary_file(path, false);
}

TemporaryFileState remove_abandoned_temporary(const std::filesystem::path& path) {
  return detail::take_temporary_file(path, true);
}

}  // namespace platform
