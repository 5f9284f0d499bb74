#include "kiv/listeners.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "kiv/errors.h"
#include "kiv/file_ops.h"
#include "kiv/id.h"
#include "kiv/system.h"

namespace kiv {

std::vector<Listener> find_listeners(const Home& home) {
  std::vector<Listener> listeners;
  std::error_code error;
  std::filesystem::directory_iterator entries(home.kivery(), error);
  if (error == std::errc::no_such_file_or_directory) return listeners;

  // The error is checked before each step: after a failed increment the
  // iterator's position is unspecified.
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    // Anything that is not a listener (a temporary file, the session record)
    // is skipped rather than reported: it is kiv's own bookkeeping.
    const std::string name = path_text(entries->path().filename());
    if (!is_valid_id(name) || !directory_exists(entries->path())) continue;
    listeners.push_back({name, listener_online(home, name)});
  }
  if (error) throw system_failure("cannot read directory", home.kivery(), error);

  std::sort(listeners.begin(), listeners.end(),
            [](const Listener& a, const Listener& b) { return a.id < b.id; });
  return listeners;
}

bool listener_exists(const Home& home, std::string_view id) {
  return directory_exists(home.listener(id));
}

bool listener_online(const Home& home, std::string_view id) {
  return file_exists(home.ready_marker(id));
}

}  // namespace kiv
