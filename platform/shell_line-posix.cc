#include "platform/shell_line.h"

#include "platform/shell_syntax.h"

namespace platform {

std::string shell_line(const EnvOverrides& env, std::span<const std::string> words) {
  return sh_line(env, words);
}

}  // namespace platform
