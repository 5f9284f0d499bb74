/*
 * Checks on Windows that read_file refuses console devices through its disk-type check, and that
 * it returns a regular file's bytes exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/temp_dir.h"

namespace platform {
namespace {

TEST(ReadFile, RefusesDevicesWithoutReadingThem) {
  // Both the bare reserved name and its device-namespace form open as a non-disk handle.
  for (const wchar_t* device : {L"NUL", L"\\\\.\\NUL"}) {
    try {
      read_file(std::filesystem::path(device));
      ADD_FAILURE() << "a device was read";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::kInvalidInput);
      EXPECT_EQ(error.description(), "not a regular file");
    }
  }
}

TEST(ReadFile, ReadsARegularFileByteForByte) {
  const TempDir dir = TempDir::create();
  // CR LF, NUL and 0xFF must come back unchanged, with no newline translation.
  const std::string bytes("a\r\n\0\xFF", 5);
  write_file(dir.path() / "file", bytes);
  EXPECT_EQ(read_file(dir.path() / "file"), bytes);
}

}  // namespace
}  // namespace platform
