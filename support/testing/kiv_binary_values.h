// The values of KIV_BINARY the tool-path tests try, in each platform's own
// path form; each platform's tool_env test defines them, and the shared
// tests in tool_env_test.cc check them all alike.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace support::testing {

struct KivBinaryValue {
  // Unset when nullopt.
  std::optional<std::string> value;
  std::filesystem::path expected;
};

// Unset, empty, usable values and one that is not valid Unicode.
std::vector<KivBinaryValue> kiv_binary_values();

// A value that is not valid Unicode on this platform.
std::string not_unicode_kiv_binary();

}  // namespace support::testing
