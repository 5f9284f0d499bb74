#pragma once

#include <algorithm>
#include <string_view>

namespace platform {

// Whether `name` has the form of a temporary directory's name: ".tmp" and
// six ASCII letters or digits.
inline bool is_temp_dir_name(std::string_view name) {
  return name.size() == 10 && name.starts_with(".tmp") &&
         std::all_of(name.begin() + 4, name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

}  // namespace platform
