/*
 * Grows a ByteStorage with realloc, doubling from 4096 bytes, and frees it with free; neither
 * function here sets `reserved`, so it stays zero.
 */
#include <cstdlib>
#include <limits>
#include <new>

#include "platform/byte_storage.h"

namespace platform::detail {

void make_room(ByteStorage& storage, std::size_t size, std::size_t count) {
  constexpr std::size_t kLimit = std::numeric_limits<std::size_t>::max() / 2;
  // Capping both at half the range keeps size + count from wrapping.
  if (size > kLimit || count > kLimit - size) throw std::bad_alloc();
  if (storage.capacity - size >= count) return;
  // Doubling keeps the number of moves logarithmic in the final size.
  std::size_t wanted = storage.capacity < 4096 ? 4096 : storage.capacity * 2;
  // From capacity 0, with size 0 and count 10000, this goes 4096, then 8192, then 16384.
  while (wanted - size < count)
    wanted *= 2;
  void* grown = std::realloc(storage.data, wanted);
  // A failed realloc leaves the old block as it was, so the bytes survive the throw.
  if (grown == nullptr) throw std::bad_alloc();
  storage.data = static_cast<char*>(grown);
  storage.capacity = wanted;
}

void release(ByteStorage& storage) noexcept {
  std::free(storage.data);
  storage = {};
}

}  // namespace platform::detail
