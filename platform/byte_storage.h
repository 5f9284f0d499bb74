// The memory under a ByteBuffer, which each platform grows in its own way so
// that a capture of a tool's output costs about one copy of it: on POSIX with
// realloc, which moves the pages of a large block instead of copying them;
// on Windows in reserved address space committed as it fills, since the heap
// there copies a block that grows.
#pragma once

#include <cstddef>

namespace platform::detail {

struct ByteStorage {
  char* data = nullptr;
  // How many bytes from `data` may be written.
  std::size_t capacity = 0;
  // The platform's own record of the block; zero for a heap block.
  std::size_t reserved = 0;
};

// Makes room for `count` bytes after the first `size`, which it keeps, moving
// them if it must. Throws std::bad_alloc; should that come in the middle of a
// move, the storage is left empty (capacity 0) and the bytes are gone.
void make_room(ByteStorage& storage, std::size_t size, std::size_t count);

// Gives the storage back; it is empty afterwards.
void release(ByteStorage& storage) noexcept;

}  // namespace platform::detail
