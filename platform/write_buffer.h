// A stream buffer that gathers small writes and hands them on in large
// blocks, so that text escaped a character at a time still reaches a file in
// few system calls, and a report of any size needs only the block in memory.
#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

namespace platform {

class WriteBuffer final : public std::streambuf {
 public:
  // `write_all` writes its bytes whole or throws. A stream over this buffer
  // with badbit in its exceptions() passes that exception on unchanged.
  explicit WriteBuffer(std::function<void(std::string_view)> write_all,
                       std::size_t capacity = 64 * 1024);
  WriteBuffer(const WriteBuffer&) = delete;
  WriteBuffer& operator=(const WriteBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  void drain();

  std::function<void(std::string_view)> write_all_;
  std::vector<char> block_;
};

// Runs `produce` on a stream whose bytes go to `write_all` in blocks, and
// flushes it. A failed write leaves `produce` as the write's own exception.
void stream_through(const std::function<void(std::string_view)>& write_all,
                    const std::function<void(std::ostream&)>& produce);

}  // namespace platform
