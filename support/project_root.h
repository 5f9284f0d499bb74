// Where the project lives: fixed when the suite is built, never taken from the
// environment or the working directory.
#pragma once

#include <filesystem>

namespace support {

// The absolute root, with no separator at its end. Each executable links the
// definition built for its own root (project_root.cc with the root defined).
std::filesystem::path project_root();

}  // namespace support
