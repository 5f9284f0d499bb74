// A growable run of bytes that is read into directly. It grows without
// copying what it holds where the platform allows (byte_storage.h), so
// capturing a tool's output costs about one copy of it in memory.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/byte_storage.h"

namespace platform {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer();

  // Room for at least `count` more bytes at the end; commit what was written.
  // Throws std::bad_alloc, after which the bytes may be gone (empty()).
  char* prepare(std::size_t count);
  void commit(std::size_t count) { size_ += count; }
  void clear() { size_ = 0; }
  void append(std::string_view bytes);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {storage_.data, size_}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }

  friend bool operator==(const ByteBuffer& buffer, std::string_view bytes) {
    return buffer.view() == bytes;
  }
  friend std::ostream& operator<<(std::ostream& out, const ByteBuffer& buffer) {
    return out << buffer.view();
  }

 private:
  detail::ByteStorage storage_;
  std::size_t size_ = 0;
};

}  // namespace platform
