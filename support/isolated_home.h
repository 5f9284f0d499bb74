// A throw-away home for one case: every per-user location of the tool points
// into it, and it goes with everything in it when the case ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/temp_dir.h"

namespace support {

class IsolatedHome {
 public:
  explicit IsolatedHome(platform::TempDir dir) : dir_(std::move(dir)) {}
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  platform::TempDir dir_;
};

// Creates the home in the temporary directory with .claude/settings.json
// naming the default tool. Fails the case with a generic failure.
IsolatedHome isolated_home();

// The host settings file for tool path text `tool`: one line of JSON,
// {"env":{"KIV":"T","LIVE":"T live"},"hooks":{}}, 44 + 2 * |T| bytes for an
// ordinary path. Quotes, backslashes and control characters in T are escaped
// so that the file stays JSON whatever the path holds.
std::string settings_text(std::string_view tool);

}  // namespace support
