/*
 * Moves, frees and grows a ByteBuffer's storage through detail::release and detail::make_room,
 * keeping size_ as the count of filled bytes.
 */
#include "platform/byte_buffer.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace platform {

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : storage_(std::exchange(other.storage_, {})), size_(std::exchange(other.size_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    detail::release(storage_);
    storage_ = std::exchange(other.storage_, {});
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

ByteBuffer::~ByteBuffer() {
  detail::release(storage_);
}

char* ByteBuffer::prepare(std::size_t count) {
  // Storage grows only when the free space is smaller than count.
  if (storage_.capacity - size_ < count) {
    try {
      detail::make_room(storage_, size_, count);
    } catch (...) {
      // If the failed growth left less capacity than size_, size_ drops to 0 so that view() never
      // reaches past the storage.
      if (storage_.capacity < size_) size_ = 0;
      throw;
    }
  }
  return storage_.data + size_;
}

void ByteBuffer::append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(prepare(bytes.size()), bytes.data(), bytes.size());
  commit(bytes.size());
}

}  // namespace platform
