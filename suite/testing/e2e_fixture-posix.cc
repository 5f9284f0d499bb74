/*
 * POSIX side of the end-to-end fixture's platform-bound helpers: how the suite shows a golden
 * file's path, how a SIGSEGV crash of a fixture tool is worded, how an sh reproduction block is
 * cut from a report, TMPDIR as the temporary-directory variable, the inherited PATH unchanged, and
 * writing runnable sh scripts.
 */
#include <sys/stat.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "suite/testing/e2e_fixture.h"
#include "suite/testing/shell_tool-posix.h"

namespace suite::e2e {

std::string shown_golden_file(const fs::path& root, const std::string& name) {
  return platform::path_display(root) + "/tests/golden/kiv/" + name;
}

Crash crash_of(const std::string& command) {
  // bash reports a command that a signal ended as 128 and the signal.
  return {.behaviour = "signal " + command + " 11",
          .direct = "killed by signal 11 (SIGSEGV)",
          .piped = "exited with code 139: the command was killed by signal 11 (SIGSEGV)"};
}

std::string reproduction_block_of(const std::string& report, const std::string& name) {
  // The block runs from the label through the line that closes the subshell, and block_after keeps
  // that closing text.
  return block_after(report, name,
                     "to reproduce the case by hand, paste these lines into sh (a subshell runs "
                     "them):\n",
                     "\n)\n");
}

platform::EnvOverrides temp_dir_environment(const fs::path& dir) {
  return {{"TMPDIR", dir.native()}};
}

std::string path_for_suite() {
  return platform::get_env("PATH").value_or("");
}

fs::path write_shell_tool(const fs::path& path, const std::string& body) {
  platform::create_directories(path.parent_path());
  platform::write_file(path, "#!/bin/sh\n" + body);
  // Mode 0755 makes the script runnable; a failed chmod throws with errno and the path.
  if (::chmod(path.c_str(), 0755) != 0) throw platform::Error::os(errno, path);
  return path;
}

}  // namespace suite::e2e
