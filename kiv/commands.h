// The commands kiv runs, one per verb of its command line. Each takes ids
// already checked and returns the process exit status.
#pragma once

#include <string>

#include "kiv/home.h"

namespace kiv {

int setup(const Home& home, const std::string& id);
int deliver(const Home& home, const std::string& target, const std::string& sender);
int stop(const Home& home, const std::string& id);
int stop_all(const Home& home);
int list(const Home& home, bool include_offline);
int session_resume(const Home& home);
int cleanup_session(const Home& home);

}  // namespace kiv
