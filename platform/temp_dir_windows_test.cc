#include "platform/temp_dir.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "platform/testing/collect_removal_failures.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_name.h"
#include "platform/unique_handle-windows.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Makes `link`, an empty directory, a junction to `target`. The layout is
// the mount-point form of REPARSE_DATA_BUFFER, which user-mode headers do
// not declare.
bool make_junction(const fs::path& link, const fs::path& target) {
  // The junction starts as an empty directory; FSCTL_SET_REPARSE_POINT then turns that directory
  // into a mount point.
  if (!::CreateDirectoryW(link.c_str(), nullptr)) return false;
  const std::wstring substitute = L"\\??\\" + target.native();
  const std::wstring print = target.native();
  // Both names are stored back to back, each with its terminating null. For a target C:\t of 4
  // characters the substitute has 8, so path_bytes is (9 + 5) * 2 = 28.
  const auto path_bytes = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
  struct Header {
    DWORD tag;
    WORD data_length;
    WORD reserved;
    WORD substitute_offset;
    WORD substitute_length;
    WORD print_offset;
    WORD print_length;
  };
  std::vector<unsigned char> buffer(sizeof(Header) + path_bytes);
  // data_length counts the four offset and length WORDs (8 bytes) plus the names. Offsets are
  // relative to the name area and lengths exclude the nulls: for C:\t, substitute_length 16,
  // print_offset 18, print_length 8, data_length 36.
  const Header header{IO_REPARSE_TAG_MOUNT_POINT,
                      static_cast<WORD>(8 + path_bytes),
                      0,
                      0,
                      static_cast<WORD>(substitute.size() * sizeof(wchar_t)),
                      static_cast<WORD>((substitute.size() + 1) * sizeof(wchar_t)),
                      static_cast<WORD>(print.size() * sizeof(wchar_t))};
  std::memcpy(buffer.data(), &header, sizeof header);
  std::memcpy(buffer.data() + sizeof header, substitute.c_str(),
              (substitute.size() + 1) * sizeof(wchar_t));
  std::memcpy(buffer.data() + sizeof header + (substitute.size() + 1) * sizeof(wchar_t),
              print.c_str(), (print.size() + 1) * sizeof(wchar_t));
  // Opens the directory itself, not what it may point to, with write access and no sharing, as
  // setting a reparse point requires.
  const UniqueHandle dir(::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                       nullptr));
  if (!dir) return false;
  DWORD returned = 0;
  return ::DeviceIoControl(dir.get(), FSCTL_SET_REPARSE_POINT, buffer.data(),
                           static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
}

bool make_symlink(const fs::path& link, const fs::path& target, bool directory) {
  // The unprivileged flag lets a non-elevated process make the link where the system allows it;
  // callers treat false as not possible here.
  const DWORD flags =
      (directory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  return ::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) != 0;
}

void make_read_only(const fs::path& path) {
  // Makes the entry read-only, which remove_entry must lift through clear_read_only before
  // deleting it.
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY)) << path;
}

TEST(TempDir, IsADirectoryNamedDotTmpAndSixAlphanumericsInTheTempPath) {
  const fs::path temp = system_temp_directory();
  EXPECT_TRUE(temp.is_absolute()) << temp;
  // system_temp_directory drops the trailing separator unless it follows a drive colon, so a usual
  // answer has none.
  EXPECT_NE(temp.native().back(), L'\\') << temp;
  fs::path where;
  {
    const TempDir dir = TempDir::create();
    where = dir.path();
    EXPECT_EQ(where.parent_path(), temp);
    EXPECT_TRUE(is_temp_dir_name(where.filename().string())) << where;
    const DWORD attributes = ::GetFileAttributesW(where.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  }
  // The drop's remove_tree has taken the directory.
  EXPECT_FALSE(platform::exists(where));
}

// The system refuses a temporary directory longer than its path limit
// (ERROR_FILENAME_EXCED_RANGE); the error names the directory, from TMP or,
// when TMP is unset, from TEMP.
TEST(TempDir, ATemporaryDirectoryTooLongForTheSystemIsNamedInTheError) {
  // A 300-character name exceeds MAX_PATH, so GetTempPath fails and the error carries the
  // variable's value through temp_directory_asked_for.
  const std::string too_long = "C:\\" + std::string(300, 'n');
  // As the diagnostic form quotes it, its backslash doubled.
  const std::string quoted = "\"C:\\\\" + std::string(300, 'n') + '"';
  struct Variables {
    std::optional<std::string> tmp, temp;
  };
  // First TMP is too long while TEMP is valid, showing TMP is the one reported; then TMP is unset,
  // so TEMP is reported.
  for (const Variables& variables :
       {Variables{too_long, "C:\\"}, Variables{std::nullopt, too_long}}) {
    const ScopedEnv tmp("TMP", variables.tmp);
    const ScopedEnv temp("TEMP", variables.temp);
    try {
      TempDir::create();
      ADD_FAILURE() << "created a home with TMP " << variables.tmp.value_or("unset");
    } catch (const Error& error) {
      EXPECT_EQ(error.os_code(), ERROR_FILENAME_EXCED_RANGE) << error.diagnostic();
      EXPECT_EQ(path_to_utf8(error.path()), too_long);
      EXPECT_NE(error.diagnostic().find("path: " + quoted), std::string::npos)
          << error.diagnostic();
    }
  }
}

// Directories are read-only as well as files, so remove_tree must clear each one, and only after
// emptying it.
TEST(TempDir, DropRemovesReadOnlyFilesAndDirectories) {
  fs::path where;
  {
    const TempDir dir = TempDir::create();
    where = dir.path();
    platform::create_directories(where / "a\\b\\c");
    platform::write_file(where / "a\\b\\c\\file", "x");
    platform::write_file(where / "a\\read-only", "y");
    make_read_only(where / "a\\read-only");
    platform::create_directories(where / "locked\\inner");
    platform::write_file(where / "locked\\inner\\file", "z");
    make_read_only(where / "locked\\inner\\file");
    make_read_only(where / "locked\\inner");
    make_read_only(where / "locked");
  }
  EXPECT_FALSE(platform::exists(where));
}

// `path` behind the prefix that makes the system take every name as it is.
std::wstring verbatim(const fs::path& path) {
  // Joins without normalizing, so `path` must already be absolute with backslashes only, as paths
  // under system_temp_directory are.
  return L"\\\\?\\" + path.native();
}

void make_file_verbatim(const fs::path& path) {
  // CREATE_NEW fails on an existing name, so each entry is made fresh rather than opened.
  const UniqueHandle file(::CreateFileW(verbatim(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file) << path << ": " << ::GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file.get(), "x", 1, &written, nullptr));
}

void make_directory_verbatim(const fs::path& path) {
  ASSERT_TRUE(::CreateDirectoryW(verbatim(path).c_str(), nullptr))
      << path << ": " << ::GetLastError();
}

bool exists_verbatim(const fs::path& path) {
  return ::GetFileAttributesW(verbatim(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Names a tool can make through such paths that a plain path cannot reach:
// device names open the device, and a trailing dot or space is dropped.
TEST(TempDir, DropRemovesNamesOnlyVerbatimPathsReach) {
  // Each is a device name or ends in a dot or space; a plain path would open the device or trim
  // the name.
  const wchar_t* const names[] = {L"nul", L"CON", L"aux.txt", L"trail.", L"trail ", L"com1.log"};
  fs::path where;
  {
    const TempDir dir = TempDir::create();
    where = dir.path();
    for (const wchar_t* name : names)
      make_file_verbatim(where / name);
    make_directory_verbatim(where / L"prn");
    // Nests device and trailing-dot names below a directory, checking that the descent reaches
    // them through paths built on the extended root.
    make_directory_verbatim(where / L"prn" / L"dots..");
    make_file_verbatim(where / L"prn" / L"dots.." / L"lpt1");
    make_file_verbatim(where / L"prn" / L"dots.." / L"end. ");
    for (const wchar_t* name : names)
      ASSERT_TRUE(exists_verbatim(where / name)) << fs::path(name);
  }
  EXPECT_FALSE(exists_verbatim(where)) << where;
}

TEST(TempDir, DropRemovesATreeDeeperThanThePathLimit) {
  fs::path where;
  fs::path deepest;
  {
    const TempDir dir = TempDir::create();
    where = dir.path();
    deepest = where;
    // 24 levels of 20 characters: well past the 260 a plain path may hold.
    for (int level = 0; level < 24; ++level) {
      // Each component is 20 characters plus a separator, so 24 levels add 504 characters.
      deepest /= L"level-" + std::to_wstring(100 + level) + L"-abcdefghij";
      make_directory_verbatim(deepest);
    }
    make_file_verbatim(deepest / L"file");
    make_file_verbatim(deepest / L"nul");
    // Past 520 characters, only an extended path reaches the deepest entries.
    ASSERT_GT(deepest.native().size(), 2u * MAX_PATH);
    ASSERT_TRUE(exists_verbatim(deepest / L"file"));
  }
  EXPECT_FALSE(exists_verbatim(where)) << where;
}

// Junctions and symbolic links, where the system can make them (wine 8
// cannot: it refuses reparse points and only pretends to make links).
class TempDirLinks : public ::testing::Test {
 protected:
  // outside_ holds a read-only file that removal must leave; probe_ tries a junction first and
  // skips the fixture's tests where none can be made.
  void SetUp() override {
    platform::write_file(outside_.path() / "keep", "precious");
    make_read_only(outside_.path() / "keep");
    // The attribute check catches a system that reports success yet leaves a plain directory.
    if (!make_junction(probe_.path() / "j", outside_.path()) || !is_link(probe_.path() / "j")) {
      GTEST_SKIP() << "junctions cannot be made here";
    }
  }

  static bool is_link(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }

  void expect_outside_intact() {
    EXPECT_EQ(platform::read_file(outside_.path() / "keep"), "precious");
  }

  // Members are created before SetUp and dropped after each test; outside_'s read-only file is
  // cleared and removed then.
  TempDir outside_ = TempDir::create();
  TempDir probe_ = TempDir::create();
};

TEST_F(TempDirLinks, DropRemovesJunctionsAndSymbolicLinksAsLinks) {
  fs::path where;
  {
    const TempDir dir = TempDir::create();
    where = dir.path();
    platform::create_directories(where / "a");
    ASSERT_TRUE(make_junction(where / "a\\junction", outside_.path()));
    // Reading through the junction shows it reaches outside_ before the drop.
    ASSERT_TRUE(platform::exists(where / "a\\junction\\keep"));
    // Symbolic links are optional: where they cannot be made, only the junction is tested.
    if (make_symlink(where / "a\\dir-link", outside_.path(), true)) {
      EXPECT_TRUE(is_link(where / "a\\dir-link"));
    }
    if (make_symlink(where / "file-link", outside_.path() / "keep", false)) {
      EXPECT_TRUE(is_link(where / "file-link"));
    }
  }
  EXPECT_FALSE(platform::exists(where));
  // Had the removal followed a link, the read-only keep file would have been cleared and deleted.
  expect_outside_intact();
}

TEST_F(TempDirLinks, ARootThatIsALinkGoesAsALink) {
  const fs::path link = probe_.path() / "j";
  // The root is a reparse point, so remove_tree hands it to remove_entry and never descends into
  // the target.
  remove_tree(link);
  EXPECT_EQ(::GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES);
  expect_outside_intact();
}

TEST(RemovalFailuresWindows, AHomeHeldOpenGoesToTheCollectorAndGoesOnceLetGo) {
  // A file open without FILE_SHARE_DELETE, as a process the tool left
  // behind may hold one, keeps its directory from being removed.
  std::vector<fs::path> left;
  fs::path where;
  // Declared outside the block so the handle outlives the TempDir's drop.
  UniqueHandle held;
  {
    const CollectRemovalFailures collect(left);
    const TempDir dir = TempDir::create();
    where = dir.path();
    write_file(where / "held.txt", "x");
    // Sharing only FILE_SHARE_READ refuses delete access to others, so DeleteFileW fails and the
    // directory stays non-empty.
    held.reset(::CreateFileW((where / "held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
  }
  // remove_tree_fully still finds the directory, so remove_or_note reports its path once.
  EXPECT_EQ(left, std::vector<fs::path>{where});
  EXPECT_TRUE(fs::exists(where / "held.txt"));
  // Closing the handle frees the file, so a second removal can take the whole tree.
  held.reset();
  EXPECT_TRUE(remove_tree_fully(where));
  EXPECT_FALSE(fs::exists(where));
}

}  // namespace
}  // namespace platform
