// A throw-away home for one case: every per-user location of the tool points
// into it, and it goes with everything in it when the case ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "harness/home_listing.h"
#include "platform/temp_dir.h"

namespace support {

class IsolatedHome {
 public:
  explicit IsolatedHome(platform::TempDir dir);
  IsolatedHome(IsolatedHome&&) noexcept = default;
  IsolatedHome& operator=(IsolatedHome&&) = delete;
  // A home dropped while its case fails (or is cut short) first tells the
  // harness what it held, and stays in place when the run keeps failed
  // homes (harness::run_modes); any other goes.
  ~IsolatedHome();

  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  platform::TempDir dir_;
  // Exceptions in flight when the home was made: one more when it is
  // dropped means that the case is unwinding.
  int exceptions_before_;
};

// Creates the home in the temporary directory with .claude/settings.json
// naming the default tool. Fails the case with a generic failure.
IsolatedHome isolated_home();

// The host settings file for tool path text `tool`: one line of JSON,
// {"env":{"KIV":"T","LIVE":"T live"},"hooks":{}}, 44 + 2 * |T| bytes for an
// ordinary path. Quotes, backslashes and control characters in T are escaped
// so that the file stays JSON whatever the path holds.
std::string settings_text(std::string_view tool);

// The settings file every home is given: settings_text of the default tool.
std::string home_settings_text();

// What the directory holds, below it, for the harness (harness/home_listing.h):
// the first entries by path and the count of all. Links are listed, never
// followed; what cannot be read is left out.
harness::HomeListing list_home(const std::filesystem::path& home);

}  // namespace support
