/*
 * On POSIX the paste line is the sh line itself, with each value sh-quoted.
 */
#include "platform/shell_line.h"

#include "platform/shell_syntax.h"

namespace platform {

const bool kShellLineIsSh = true;

std::string shell_line(const EnvOverrides& env, std::span<const std::string> words) {
  return sh_line(env, words);
}

}  // namespace platform
