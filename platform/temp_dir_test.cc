/*
 * Tests the platform-independent side of TempDir: how create_in retries drawn names, when it gives
 * up, how any other creation error surfaces, and the spread of random_temp_suffix. Each test makes
 * its own parent with TempDir::create, so whatever a test leaves inside is removed when that
 * parent drops.
 */
#include "platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>

#include "platform/error.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, TakenNamesCostOnlyANewDraw) {
  const TempDir parent = TempDir::create();
  // Both a directory and a file occupy a name, since create_directory_once returns false for any
  // existing entry.
  fs::create_directory(parent.path() / ".tmpTAKEN1");
  std::ofstream(parent.path() / ".tmpTAKEN2") << "a file takes the name too";
  int draws = 0;
  const TempDir dir = TempDir::create_in(parent.path(), [&] {
    ++draws;
    // Two taken names and then a free one, so the third draw is the one that succeeds.
    return draws == 1 ? "TAKEN1" : draws == 2 ? "TAKEN2" : "FREE00";
  });
  EXPECT_EQ(draws, 3);
  EXPECT_EQ(dir.path(), parent.path() / ".tmpFREE00");
}

TEST(TempDir, GivesUpAfterTheLastAttempt) {
  const TempDir parent = TempDir::create();
  fs::create_directory(parent.path() / ".tmpTAKEN1");
  int draws = 0;
  try {
    TempDir::create_in(parent.path(), [&] {
      ++draws;
      return "TAKEN1";
    });
    FAIL() << "created a directory under a taken name";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kAlreadyExists);
    EXPECT_EQ(error.message(), "too many temporary files exist");
    EXPECT_EQ(error.path(), parent.path());
  }
  // The lambda ran kTempDirAttempts times, 65536, before create_in gave up with the parent's path.
  EXPECT_EQ(draws, kTempDirAttempts);
}

TEST(TempDir, OtherErrorsEndTheAttemptsAtOnceAndNameThePath) {
  const TempDir parent = TempDir::create();
  int draws = 0;
  try {
    TempDir::create_in(parent.path() / "missing", [&] {
      ++draws;
      return "abcdef";
    });
    FAIL() << "created a directory in a missing parent";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::kNotFound);
    EXPECT_EQ(error.path(), parent.path() / "missing/.tmpabcdef");
    ASSERT_TRUE(error.os_code().has_value());
    EXPECT_NE(error.diagnostic().find("Os { code: " + std::to_string(*error.os_code()) +
                                      ", kind: NotFound"),
              std::string::npos);
  }
  // A missing parent is not an existing entry, so create_directory_once throws at the first draw
  // and the path names the attempted child.
  EXPECT_EQ(draws, 1);
}

TEST(TempDir, RandomSuffixUsesTheSixtyTwoLettersAndDigits) {
  std::set<char> seen;
  for (int i = 0; i < 2000; ++i) {
    const auto suffix = random_temp_suffix();
    ASSERT_EQ(suffix.size(), 6u);
    seen.insert(suffix.begin(), suffix.end());
  }
  for (char c : seen)
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
  // 2000 suffixes give 12000 characters, so each of the 62 letters and digits is all but certain
  // to appear.
  EXPECT_EQ(seen.size(), 62u);
}

}  // namespace
}  // namespace platform
