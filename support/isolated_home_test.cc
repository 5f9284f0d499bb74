/*
 * Checks list_home's walk and the text harness::append_home_listing_text makes of it: entries
 * ordered by path, a directory before what it holds, a cap at kListedHomeEntries with the rest
 * counted, and what an empty home or one that is gone reports.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/home_listing.h"
#include "platform/temp_dir.h"
#include "support/isolated_home.h"

namespace support {
namespace {

namespace fs = std::filesystem;

TEST(ListHome, KeepsTheFirstEntriesByPathAndCountsTheRest) {
  const platform::TempDir home = platform::TempDir::create();
  fs::create_directories(home.path() / "d" / "e");
  std::ofstream(home.path() / "d" / "e" / "f") << "12345";
  // With K listed entries the home holds K + 10: the K + 7 z files plus d, d/e and d/e/f.
  const std::size_t files = harness::kListedHomeEntries + 7;
  for (std::size_t i = 0; i < files; ++i) {
    std::ofstream(home.path() / ("z" + std::to_string(100 + i))) << "";
  }
  const harness::HomeListing listing = list_home(home.path());
  EXPECT_EQ(listing.total, files + 3);
  ASSERT_EQ(listing.entries.size(), harness::kListedHomeEntries);
  EXPECT_EQ(listing.entries[0].path, "d");
  EXPECT_EQ(listing.entries[0].kind, harness::HomeEntry::Kind::kDirectory);
  EXPECT_EQ(listing.entries[2].path, "d/e/f");
  EXPECT_EQ(listing.entries[2].kind, harness::HomeEntry::Kind::kFile);
  EXPECT_EQ(listing.entries[2].size, 5u);
  // d, d/e and d/e/f take the first three listed places, so K − 3 z files are listed and the last
  // is z(100 + K − 4).
  EXPECT_EQ(listing.entries.back().path,
            "z" + std::to_string(100 + harness::kListedHomeEntries - 4));

  std::string text;
  harness::append_home_listing_text(text, listing);
  EXPECT_TRUE(text.starts_with("home " + listing.home + " held " + std::to_string(files + 3) +
                               " entries when the case ended:\n  dir   d\n  dir   d/e\n"
                               "  file  d/e/f (5 bytes)\n  file  z100 (0 bytes)\n"))
      << text;
  // K + 10 entries less the K listed leaves 10 for the closing line.
  EXPECT_TRUE(text.ends_with("\n  ... and 10 more\n")) << text;
}

TEST(ListHome, AnEmptyHomeHeldNothing) {
  const platform::TempDir home = platform::TempDir::create();
  harness::HomeListing listing = list_home(home.path());
  // kept is set by hand to bring out the (kept) mark; an empty home prints held nothing in place
  // of a count.
  listing.kept = true;
  std::string text;
  harness::append_home_listing_text(text, listing);
  EXPECT_EQ(text, "home " + listing.home + " (kept) held nothing when the case ended\n");
}

TEST(ListHome, AWalkThatStopsSaysWhy) {
  fs::path gone;
  {
    const platform::TempDir home = platform::TempDir::create();
    // Only the path outlives the block: its TempDir is dropped at the closing brace, so list_home
    // is given a directory the test expects to be gone and must say why its walk stopped.
    gone = home.path();
  }
  const harness::HomeListing listing = list_home(gone);
  EXPECT_EQ(listing.total, 0u);
  ASSERT_FALSE(listing.stopped.empty());
  std::string text;
  harness::append_home_listing_text(text, listing);
  EXPECT_EQ(text, "home " + listing.home + " held nothing when the case ended\n" +
                      "  ... the listing stops here: " + listing.stopped + "\n");
}

}  // namespace
}  // namespace support
