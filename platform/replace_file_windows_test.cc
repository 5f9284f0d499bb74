#include <gtest/gtest.h>

#include <filesystem>

#include "platform/replace_file.h"

namespace platform {
namespace {

TEST(ReplaceFileWindows, TheNullDeviceIsWrittenInPlace) {
  // NUL is no file: a rename over it fails, so the report must go to the
  // device itself, which takes it and keeps nothing.
  EXPECT_NO_THROW(replace_file(std::filesystem::path(L"NUL"), "report"));
  EXPECT_NO_THROW(check_report_path(std::filesystem::path(L"NUL")));
}

}  // namespace
}  // namespace platform
