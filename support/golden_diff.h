// The golden diff: a golden file's bytes (labelled by its path) against what
// the run observed, as the unified line diff a person reads
// (harness/line_diff.h), bounded and indented. The lines beside a
// standard-output mismatch, and a blessed file's change. The bytes are only
// read, never kept.
#pragma once

#include <string>
#include <string_view>

namespace support {

std::string golden_diff(std::string_view golden_path, std::string_view golden,
                        std::string_view observed);

}  // namespace support
