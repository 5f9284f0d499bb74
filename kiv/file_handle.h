// Owns an open file of the platform and closes it when it goes out of scope.
// The value is a descriptor on POSIX and a HANDLE on Windows, held as an
// integer of pointer width so that this header needs no system header; -1 is
// "none" on both (INVALID_HANDLE_VALUE is -1 too).
#pragma once

#include <cstdint>
#include <utility>

namespace kiv {

class FileHandle {
 public:
  using Native = std::intptr_t;
  static constexpr Native kNone = -1;

  FileHandle() = default;
  explicit FileHandle(Native native) : native_(native) {}
  FileHandle(FileHandle&& other) noexcept : native_(std::exchange(other.native_, kNone)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.native_, kNone));
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { reset(); }

  Native get() const { return native_; }
  bool valid() const { return native_ != kNone; }

  // Closes the file now. Returns whether closing succeeded, which matters
  // where a failed close may mean data never reached the file.
  bool close() { return close_native(std::exchange(native_, kNone)); }

  void reset(Native native = kNone) {
    if (valid()) close_native(native_);
    native_ = native;
  }

 private:
  static bool close_native(Native native);

  Native native_ = kNone;
};

}  // namespace kiv
