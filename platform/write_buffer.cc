/*
 * Implements a streambuf that gathers output in one fixed block and passes it to write_all when
 * the block fills, on flush, or at once for pieces at least as large as the block. overflow,
 * xsputn and sync all go through drain, which resets the put area before writing. stream_through
 * sets up the buffer and a stream for one producer and flushes at the end.
 */
#include "platform/write_buffer.h"

#include <utility>

namespace platform {

WriteBuffer::WriteBuffer(std::function<void(std::string_view)> write_all, std::size_t capacity)
    : write_all_(std::move(write_all)), block_(capacity == 0 ? 1 : capacity) {
  setp(block_.data(), block_.data() + block_.size());
}

void WriteBuffer::drain() {
  const std::string_view held(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // Emptied first, so that a write that throws is not offered again.
  setp(block_.data(), block_.data() + block_.size());
  if (!held.empty()) write_all_(held);
}

WriteBuffer::int_type WriteBuffer::overflow(int_type c) {
  drain();
  // An overflow carrying EOF only drains, and not_eof reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize WriteBuffer::xsputn(const char* bytes, std::streamsize count) {
  const auto room = epptr() - pptr();
  if (count <= room) {
    traits_type::copy(pptr(), bytes, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  // A large piece goes out as it is rather than through the block.
  drain();
  // After drain the whole block is free. A piece smaller than the block is copied into it; a piece
  // at least as large is written directly, skipping the copy.
  if (count < static_cast<std::streamsize>(block_.size())) {
    traits_type::copy(pptr(), bytes, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
  } else {
    write_all_(std::string_view(bytes, static_cast<std::size_t>(count)));
  }
  return count;
}

int WriteBuffer::sync() {
  drain();
  return 0;
}

void stream_through(const std::function<void(std::string_view)>& write_all,
                    const std::function<void(std::ostream&)>& produce) {
  WriteBuffer buffer(write_all);
  std::ostream out(&buffer);
  // With these exceptions set, a throw from write_all inside the buffer reaches the caller of
  // produce, and the final flush sends out whatever is still in the block.
  out.exceptions(std::ios::badbit | std::ios::failbit);
  produce(out);
  out.flush();
}

}  // namespace platform
