// An owned Win32 handle, closed when dropped.
#pragma once

#include <windows.h>

#include <utility>

namespace platform {

// Ownership moves only by std::move; copying is deleted so that no two objects ever close the same
// handle.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  // The source is left null, so its destructor closes nothing and only this object owns the
  // handle.
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // The self check keeps a self-move from closing the handle it still holds; otherwise reset
    // closes the old handle and takes over the source's.
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  // CreateFileW fails with INVALID_HANDLE_VALUE, most other calls with null.
  explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  // Hands the handle to the caller, who must then close it; this object closes nothing afterwards.
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset(HANDLE handle = nullptr) {
    // Only a handle that tests true is closed, so neither null nor INVALID_HANDLE_VALUE ever
    // reaches CloseHandle.
    if (*this) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace platform
