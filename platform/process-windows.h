// What the Windows process layer lends its tests: the suite's read end of a
// pipe, as start_child makes it, for the tests that read a pipe the suite
// made itself.
#pragma once

#include "platform/child.h"
#include "platform/unique_handle-windows.h"

namespace platform::detail {

// Takes `handle`, the read end of an anonymous pipe. Throws std::bad_alloc.
ReadPipe read_pipe_of(UniqueHandle handle);

}  // namespace platform::detail
