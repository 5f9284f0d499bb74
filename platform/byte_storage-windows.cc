#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/byte_storage.h"

namespace platform::detail {
namespace {

// Small blocks, most of what a case captures, come from the heap.
constexpr std::size_t kHeapLimit = 256 * 1024;
// Each reservation is this many times what it must hold at first, so that a
// stream that keeps growing moves only a few times, and each move is a small
// part of what the stream ends up as.
constexpr std::size_t kReserveFactor = 8;
constexpr std::size_t kFirstReserve = 2 * 1024 * 1024;
// A move copies this much at a time and gives back the old pages it has
// copied, so that it never holds two copies of the bytes.
constexpr std::size_t kMovePiece = 1024 * 1024;
// Address space is reserved in units of this size.
constexpr std::size_t kGranularity = 64 * 1024;
constexpr std::size_t kPage = 4096;

std::size_t round_up(std::size_t count, std::size_t unit) {
  return (count + unit - 1) / unit * unit;
}

void commit(char* at, std::size_t count) {
  if (count == 0) return;
  if (::VirtualAlloc(at, count, MEM_COMMIT, PAGE_READWRITE) == nullptr) throw std::bad_alloc();
}

// Gives back the whole pages of [at, at + count); `at` is page-aligned.
void decommit(char* at, std::size_t count) {
  const std::size_t whole = count / kPage * kPage;
  // A failure only keeps the pages until the block is released.
  if (whole > 0) ::VirtualFree(at, whole, MEM_DECOMMIT);
}

// A reservation for `needed` bytes, with room to grow where the address space
// allows it. Room for twice as much at least keeps the moves of a stream that
// grows on few enough to cost linear time; only an exact fit is worse.
char* reserve(std::size_t needed, std::size_t& reserved) {
  constexpr std::size_t kLimit = std::numeric_limits<std::size_t>::max() / (2 * kReserveFactor);
  for (std::size_t factor = kReserveFactor; factor >= 1; factor /= 2) {
    if (needed > kLimit) factor = 1;
    const std::size_t size =
        round_up(factor == 1 ? needed : std::max(kFirstReserve, needed * factor), kGranularity);
    void* region = ::VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_READWRITE);
    if (region != nullptr) {
      reserved = size;
      return static_cast<char*>(region);
    }
  }
  throw std::bad_alloc();
}

}  // namespace

void make_room(ByteStorage& storage, std::size_t size, std::size_t count) {
  constexpr std::size_t kLimit = std::numeric_limits<std::size_t>::max() / 2;
  if (size > kLimit || count > kLimit - size) throw std::bad_alloc();
  const std::size_t needed = size + count;
  if (needed <= storage.capacity) return;

  if (storage.reserved == 0 && needed <= kHeapLimit) {
    std::size_t wanted = storage.capacity < 4096 ? 4096 : storage.capacity * 2;
    while (wanted < needed)
      wanted *= 2;
    void* grown = std::realloc(storage.data, wanted);
    if (grown == nullptr) throw std::bad_alloc();
    storage.data = static_cast<char*>(grown);
    storage.capacity = wanted;
    return;
  }

  // Room left in the reservation: commit more of it, an eighth of what is
  // there at least, so that a stream read in small reads commits seldom.
  if (needed <= storage.reserved) {
    const std::size_t target =
        std::min(storage.reserved,
                 round_up(std::max(needed, storage.capacity + storage.capacity / 8), kGranularity));
    commit(storage.data + storage.capacity, target - storage.capacity);
    storage.capacity = target;
    return;
  }

  // Out of the heap, or out of the reservation: a new one, and the bytes
  // moved into it piece by piece.
  std::size_t reserved = 0;
  char* region = reserve(needed, reserved);
  const std::size_t target = std::min(reserved, round_up(needed, kGranularity));
  std::size_t moved = 0;
  try {
    while (moved < size) {
      const std::size_t piece = std::min(kMovePiece, size - moved);
      commit(region + moved, piece);
      std::memcpy(region + moved, storage.data + moved, piece);
      if (storage.reserved != 0) decommit(storage.data + moved, piece);
      moved += piece;
    }
    commit(region + size, target - size);
  } catch (const std::bad_alloc&) {
    ::VirtualFree(region, 0, MEM_RELEASE);
    // A heap block is still whole; pages given back of a reservation are not.
    if (storage.reserved != 0 && moved > 0) release(storage);
    throw;
  }
  release(storage);
  storage = {region, target, reserved};
}

void release(ByteStorage& storage) noexcept {
  if (storage.reserved != 0) {
    ::VirtualFree(storage.data, 0, MEM_RELEASE);
  } else {
    std::free(storage.data);
  }
  storage = {};
}

}  // namespace platform::detail
