// The record `stop --all` leaves for `session-resume`: the ids it stopped,
// one a line, replaced whole on each write so a reader never sees a mix.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kiv/home.h"

namespace kiv {

void save_stopped_session(const Home& home, const std::vector<std::string>& ids);

// The recorded ids in order, or nothing when no record exists.
std::optional<std::vector<std::string>> load_stopped_session(const Home& home);

void discard_stopped_session(const Home& home);

}  // namespace kiv
