// Finding the listeners a home holds. A listener is a directory under
// kivery/ named by a valid id; it is online while its ready marker exists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kiv/home.h"

namespace kiv {

struct Listener {
  std::string id;
  bool online = false;
};

// Every listener in `home`, sorted by id. Empty, and nothing created, when
// the home or its state directory does not exist yet.
std::vector<Listener> find_listeners(const Home& home);

bool listener_exists(const Home& home, std::string_view id);
bool listener_online(const Home& home, std::string_view id);

}  // namespace kiv
