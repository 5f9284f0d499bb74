// A child's environment as the block CreateProcessW takes.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The NAME=VALUE entries (UTF-8, WTF-8) as a Unicode environment block: each
// entry ends in a zero, and one more zero ends the block. Entries are sorted
// by name without regard to case, comparing the names' units mapped to upper
// case, as Windows documents for environment blocks; entries of the same name
// keep their order.
std::wstring environment_block(const std::vector<std::string>& entries);

}  // namespace platform
