// What a failed case's home held when the case ended, so that a report
// answers "what did the tool leave behind?" without a run by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

struct HomeEntry {
  enum class Kind { kDirectory, kFile, kLink, kOther };
  // Relative to the home, with forward slashes, as UTF-8.
  std::string path = {};
  Kind kind = Kind::kOther;
  // Bytes, for a file; the length of its target, for a link.
  std::uintmax_t size = 0;
  // For a directory whose entries could not be read, why, as the system
  // words it; empty otherwise. Its entries are then neither listed nor
  // counted.
  std::string unread = {};
};

// How many entries a listing keeps; the rest are only counted.
inline constexpr std::size_t kListedHomeEntries = 50;

struct HomeListing {
  // As UTF-8.
  std::string home = {};
  bool kept = false;
  // The first kListedHomeEntries, in the order of their paths.
  std::vector<HomeEntry> entries = {};
  // Every entry the home held.
  std::size_t total = 0;
  // Why the walk of the home stopped before its end, as the system words
  // it; empty when it went through. The counts are then of what it saw.
  std::string stopped = {};
};

// The listing's lines, every line but the first indented:
//
//   home /tmp/.tmpXEWys0 held 6 entries when the case ended:
//     dir   .claude
//     file  .claude/settings.json (46 bytes)
//     link  .qel/current (12 bytes)
//     dir   locked (not read: Permission denied)
//     ... and 3 more
//
// " (kept)" follows the path when it was kept, and a last line says why the
// walk stopped when it did not go through ("  ... the listing stops here:
// Permission denied"), so that a short listing never passes for the whole
// home. Ends in a line feed.
//
// Handed over in pieces: the listing's own words to `text`, and each name it
// shows (the home's path, an entry's path, the system's words for what it
// could not read) to `name`, so that a report escapes a name in a form that
// keeps it on its line: a file name may hold a line feed.
void write_home_listing(const HomeListing& listing,
                        const std::function<void(std::string_view)>& text,
                        const std::function<void(std::string_view)>& name);

// The same lines unescaped, names and all.
void append_home_listing_text(std::string& text, const HomeListing& listing);

}  // namespace harness
