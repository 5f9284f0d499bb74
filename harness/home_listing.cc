#include "harness/home_listing.h"

#include <string_view>

namespace harness {

namespace {

std::string_view kind_word(HomeEntry::Kind kind) {
  switch (kind) {
    case HomeEntry::Kind::kDirectory: return "dir  ";
    case HomeEntry::Kind::kFile: return "file ";
    case HomeEntry::Kind::kLink: return "link ";
    case HomeEntry::Kind::kOther: return "other";
  }
  return "other";
}

std::string bytes(std::uintmax_t size) {
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

}  // namespace

void append_home_listing_text(std::string& text, const HomeListing& listing) {
  text += "home " + listing.home + (listing.kept ? " (kept)" : "") + " held ";
  if (listing.total == 0) {
    text += "nothing when the case ended\n";
    if (!listing.stopped.empty()) text += "  ... the listing stops here: " + listing.stopped + '\n';
    return;
  }
  text += std::to_string(listing.total) + (listing.total == 1 ? " entry" : " entries") +
          " when the case ended:\n";
  for (const HomeEntry& entry : listing.entries) {
    text += "  ";
    text += kind_word(entry.kind);
    text += " " + entry.path;
    if (entry.kind == HomeEntry::Kind::kFile || entry.kind == HomeEntry::Kind::kLink) {
      text += " (" + bytes(entry.size) + ")";
    }
    if (!entry.unread.empty()) text += " (not read: " + entry.unread + ")";
    text += '\n';
  }
  if (listing.total > listing.entries.size()) {
    text += "  ... and " + std::to_string(listing.total - listing.entries.size()) + " more\n";
  }
  if (!listing.stopped.empty()) text += "  ... the listing stops here: " + listing.stopped + '\n';
}

}  // namespace harness
