// The golden files: the expected behaviour of the tool, kept beside the
// project as data and read afresh by every check that needs them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace support {

// tests/golden/kiv under the project root.
std::filesystem::path golden_dir();

// The names of the key's golden files in that directory: KEY.exitcode and
// KEY.stdout.
std::string exit_code_file_name(std::string_view key);
std::string stdout_file_name(std::string_view key);

// Whether a golden file's bytes yield the observed value as the checks read
// them: an exit-code file trimmed of White_Space and parsed (so " 2\r\n"
// yields 2), a standard-output file byte for byte.
bool exit_code_file_yields(std::string_view bytes, std::int32_t observed);
bool stdout_file_yields(std::string_view bytes, std::string_view observed);

// The key's exit-code file read as UTF-8, trimmed of White_Space and parsed.
// Fails the case with "Failed to read ..." or with a generic failure.
std::int32_t expected_exit_code(std::string_view key);

// The key's standard-output file, byte for byte.
std::string expected_stdout(std::string_view key);

}  // namespace support
