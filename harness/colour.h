// Whether the console report uses colour.
#pragma once

#include <optional>
#include <string>

namespace harness {

// Only on a terminal, and only while NO_COLOR is unset or empty: by that
// variable's convention an empty value does not turn colour off.
inline bool colour_wanted(bool stdout_is_terminal, const std::optional<std::string>& no_color) {
  return stdout_is_terminal && (!no_color || no_color->empty());
}

}  // namespace harness
