/*
 * Renders a HomeListing as indented lines, handing the listing's own words and the names it shows
 * to two separate callbacks, so a caller can escape the names alone. append_home_listing_text
 * gives both callbacks one appender, so every piece lands in the string as it is.
 */
#include "harness/home_listing.h"

#include <string>
#include <string_view>

namespace harness {

namespace {

// Each word is padded to five characters, so every path starts in the same column after the
// two-space indent.
std::string_view kind_word(HomeEntry::Kind kind) {
  switch (kind) {
    case HomeEntry::Kind::kDirectory: return "dir  ";
    case HomeEntry::Kind::kFile: return "file ";
    case HomeEntry::Kind::kLink: return "link ";
    case HomeEntry::Kind::kOther: return "other";
  }
  return "other";
}

// For example, 1 gives "1 byte" and 0 gives "0 bytes".
std::string bytes(std::uintmax_t size) {
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

}  // namespace

void write_home_listing(const HomeListing& listing,
                        const std::function<void(std::string_view)>& text,
                        const std::function<void(std::string_view)>& name) {
  // The same closing line is written at both exits, so a walk that stopped early is flagged even
  // when it saw nothing.
  auto stopped = [&] {
    if (listing.stopped.empty()) return;
    text("  ... the listing stops here: ");
    name(listing.stopped);
    text("\n");
  };
  text("home ");
  name(listing.home);
  text(std::string(listing.kept ? " (kept)" : "") + " held ");
  if (listing.total == 0) {
    text("nothing when the case ended\n");
    stopped();
    return;
  }
  text(std::to_string(listing.total) + (listing.total == 1 ? " entry" : " entries") +
       " when the case ended:\n");
  for (const HomeEntry& entry : listing.entries) {
    text("  " + std::string(kind_word(entry.kind)) + " ");
    name(entry.path);
    // Only files and links show a size; directories and other entries have none.
    if (entry.kind == HomeEntry::Kind::kFile || entry.kind == HomeEntry::Kind::kLink) {
      text(" (" + bytes(entry.size) + ")");
    }
    if (!entry.unread.empty()) {
      text(" (not read: ");
      name(entry.unread);
      text(")");
    }
    text("\n");
  }
  // total counts every entry seen, while entries holds at most the listed ones: a total of 53 with
  // 50 listed gives "  ... and 3 more".
  if (listing.total > listing.entries.size()) {
    text("  ... and " + std::to_string(listing.total - listing.entries.size()) + " more\n");
  }
  stopped();
}

void append_home_listing_text(std::string& text, const HomeListing& listing) {
  const auto append = [&text](std::string_view piece) { text += piece; };
  write_home_listing(listing, append, append);
}

}  // namespace harness
