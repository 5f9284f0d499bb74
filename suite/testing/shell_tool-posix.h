// Test-only, POSIX: tools written as shell scripts, for the behaviour the
// fixture kiv cannot show: descriptors, signals, process groups.
#pragma once

#include <filesystem>
#include <string>

namespace suite::e2e {

// Writes an executable "#!/bin/sh" script of `body` at `path`; returns `path`.
std::filesystem::path write_shell_tool(const std::filesystem::path& path, const std::string& body);

}  // namespace suite::e2e
