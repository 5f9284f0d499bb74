#include "platform/replace_file.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/error.h"

namespace platform {
namespace {

// Closes the handle and removes the temporary file unless the move has taken
// it.
class TemporaryFile {
 public:
  TemporaryFile(HANDLE handle, std::wstring name) : handle_(handle), name_(std::move(name)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    close();
    if (!name_.empty()) ::DeleteFileW(name_.c_str());
  }
  HANDLE handle() const { return handle_; }
  const std::wstring& name() const { return name_; }
  bool close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
  }
  void release() { name_.clear(); }

 private:
  HANDLE handle_;
  std::wstring name_;
};

}  // namespace

void replace_file(const std::filesystem::path& path, std::string_view bytes) {
  // A name of this process's own beside the target, so that the move stays
  // within one volume; a stale one from an earlier process with the same id
  // is passed over rather than reused.
  const std::wstring base =
      path.native() + L".tmp" + std::to_wstring(::GetCurrentProcessId()) + L"-";
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring name;
  for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
    name = base + std::to_wstring(attempt);
    handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_EXISTS || attempt == 99) {
        throw Error::os(static_cast<int>(error), path);
      }
    }
  }
  TemporaryFile temporary(handle, name);

  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(temporary.handle(), bytes.data(), chunk, &written, nullptr)) {
      throw Error::os(static_cast<int>(::GetLastError()), path);
    }
    bytes.remove_prefix(written);
  }
  if (!::FlushFileBuffers(temporary.handle()) || !temporary.close()) {
    throw Error::os(static_cast<int>(::GetLastError()), path);
  }
  if (!::MoveFileExW(temporary.name().c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw Error::os(static_cast<int>(::GetLastError()), path);
  }
  temporary.release();
}

}  // namespace platform
