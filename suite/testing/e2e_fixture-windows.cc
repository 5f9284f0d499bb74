#include "platform/path_text.h"
#include "suite/testing/e2e_fixture.h"

namespace suite::e2e {

std::string shown_golden_file(const fs::path& root, const std::string& name) {
  // The root's backslashes, the relative directory's forward slashes, then a
  // backslash before the file's name.
  return platform::path_display(root) + "\\tests/golden/kiv\\" + name;
}

Crash crash_of(const std::string& command) {
  // A crash is a status, which the suite cannot tell from the same status
  // given to ExitProcess; the bash stand-in hands the tool's on whole.
  const std::string how = "exited with status 0xC0000005 (STATUS_ACCESS_VIOLATION)";
  return {.behaviour = "exit " + command + " 0xC0000005", .direct = how, .piped = how};
}

std::string reproduction_block_of(const std::string& report, const std::string& name) {
  return block_after(report, name,
                     "to reproduce the case by hand, paste these lines into cmd.exe (a child "
                     "cmd.exe runs them):\n",
                     "if defined GK_BLOCK_SHELL exit %GK_RESULT%\n");
}

platform::EnvOverrides temp_dir_environment(const fs::path& dir) {
  // GetTempPathW honours both.
  return {{"TMP", platform::path_to_utf8(dir)}, {"TEMP", platform::path_to_utf8(dir)}};
}

std::string path_for_suite() {
  // The piped cases run bash, which a test machine need not have: the
  // stand-in's directory comes first.
  const std::string bash_dir =
      platform::path_to_utf8(platform::path_from_utf8(BASH_STANDIN).parent_path());
  const auto inherited = platform::get_env("PATH");
  return inherited ? bash_dir + ";" + *inherited : bash_dir;
}

}  // namespace suite::e2e
