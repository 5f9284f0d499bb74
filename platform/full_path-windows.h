// A path made full as the system makes it (GetFullPathNameW), for the
// Windows files that need the form a rename or a \\?\ prefix takes.
// std::filesystem::absolute would mangle a \\?\ path.
#pragma once

#include <optional>
#include <string>

namespace platform {

// `path` made full; none when the system cannot make it so.
std::optional<std::wstring> full_path_name(const std::wstring& path);

}  // namespace platform
