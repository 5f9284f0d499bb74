#pragma once

#include "platform/unique_fd-posix.h"

namespace platform {

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// A pipe whose two ends are close-on-exec and numbered 3 or above, so that
// placing them on a child's 0, 1 and 2 never overwrites another end even when
// the suite itself was started with some of those descriptors closed.
Pipe make_pipe();

}  // namespace platform
