/*
 * Builds a throwaway home directory for a test case, holding a settings file that points the
 * tool's environment at the tool under test. When a case fails, it records a bounded listing of
 * what the case left there before the directory is removed or kept. The destructor compares the
 * count of uncaught exceptions with the count at construction to tell a failure unwinding through
 * the home from a normal end.
 */
#include "support/isolated_home.h"

#include <exception>
#include <filesystem>
#include <iterator>
#include <new>
#include <set>
#include <string_view>
#include <system_error>

#include "harness/case_journal.h"
#include "harness/run_modes.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "support/fail.h"
#include "support/tool_path.h"

namespace support {
namespace {

std::string json_string_content(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace

std::string settings_text(std::string_view tool) {
  const std::string value = json_string_content(tool);
  // For example, tool text /t/kiv gives {"env":{"KIV":"/t/kiv","LIVE":"/t/kiv live"},"hooks":{}}.
  // The suffix " live" is appended after escaping and needs none itself.
  return R"({"env":{"KIV":")" + value + R"(","LIVE":")" + value + R"( live"},"hooks":{}})";
}

std::string home_settings_text() {
  return settings_text(tool_path_text(default_tool_path()));
}

harness::HomeListing list_home(const std::filesystem::path& home) {
  namespace fs = std::filesystem;
  harness::HomeListing listing{.home = platform::path_to_utf8(home)};
  auto by_path = [](const harness::HomeEntry& a, const harness::HomeEntry& b) {
    return a.path < b.path;
  };
  // Only the first entries are kept however many the tool made.
  std::set<harness::HomeEntry, decltype(by_path)> first(by_path);
  std::error_code error;
  // The error_code forms keep the walk from throwing; a failure to open or advance ends the loop
  // and is reported in stopped.
  fs::recursive_directory_iterator walk(home, fs::directory_options::skip_permission_denied, error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    harness::HomeEntry entry{
        .path = platform::path_display_generic(walk->path().lexically_relative(home))};
    std::error_code status_error;
    // symlink_status describes the entry itself, so a link is listed as a link rather than as its
    // target.
    const fs::file_status status = walk->symlink_status(status_error);
    switch (status.type()) {
      case fs::file_type::directory: {
        entry.kind = harness::HomeEntry::Kind::kDirectory;
        // The walk skips a directory it may not read without a word; asking
        // again is what tells the listing that it is short there.
        std::error_code read_error;
        const fs::directory_iterator probe(walk->path(), read_error);
        if (read_error) entry.unread = read_error.message();
        break;
      }
      case fs::file_type::regular:
        entry.kind = harness::HomeEntry::Kind::kFile;
        entry.size = walk->file_size(status_error);
        // A size that cannot be read is recorded as 0.
        if (status_error) entry.size = 0;
        break;
      case fs::file_type::symlink: {
        entry.kind = harness::HomeEntry::Kind::kLink;
        const fs::path target = fs::read_symlink(walk->path(), status_error);
        // A link's size is the byte length of its target text in UTF-8, or 0 when the target
        // cannot be read.
        entry.size = status_error ? 0 : platform::path_to_utf8(target).size();
        break;
      }
      default: entry.kind = harness::HomeEntry::Kind::kOther; break;
    }
    ++listing.total;
    first.insert(std::move(entry));
    if (first.size() > harness::kListedHomeEntries) first.erase(std::prev(first.end()));
  }
  listing.entries.assign(first.begin(), first.end());
  if (error) listing.stopped = error.message();
  return listing;
}

IsolatedHome::IsolatedHome(platform::TempDir dir)
    : dir_(std::move(dir)), exceptions_before_(std::uncaught_exceptions()) {}

IsolatedHome::~IsolatedHome() {
  // The listing runs only for a non-empty path while more exceptions are in flight than at
  // construction, that is, while the case is failing by throwing.
  if (dir_.path().empty() || std::uncaught_exceptions() <= exceptions_before_) return;
  // The mode is read before the try block so the directory is still kept even when the listing
  // fails.
  const bool keep = harness::run_modes().keep_failed_homes;
  try {
    harness::HomeListing listing = list_home(dir_.path());
    listing.kept = keep;
    harness::note_home_left(std::move(listing));
  } catch (...) {
    // A destructor cannot report; the home goes (or stays) without its
    // listing.
  }
  // Keeping comes after the listing, so listing.kept matches what actually happens to the
  // directory.
  if (keep) dir_.keep();
}

IsolatedHome isolated_home() {
  try {
    // The exception count is captured here, at creation, so an exception already in flight at this
    // point does not count as this case failing.
    IsolatedHome home(platform::TempDir::create());
    platform::create_directories(home.path() / ".claude");
    platform::write_file(home.path() / ".claude" / "settings.json", home_settings_text());
    return home;
  } catch (const platform::Error& error) {
    // Only platform errors from creating the home or its settings file are turned into a case
    // failure carrying the error's diagnostic.
    fail_with_error(error.diagnostic());
  }
}

}  // namespace support
