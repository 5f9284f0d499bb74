#include <windows.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error.h"
#include "platform/last_error-windows.h"
#include "platform/replace_file.h"
#include "platform/unique_handle-windows.h"
#include "platform/write_all-windows.h"
#include "platform/write_buffer.h"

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

// Hands `produce` a stream whose bytes go to the handle as they come.
void stream_to(HANDLE handle, const std::filesystem::path& path,
               const std::function<void(std::ostream&)>& produce) {
  stream_through([&](std::string_view bytes) { write_all(handle, bytes, path); }, produce);
}

// An open handle to what `path` names when that is not a file on a disk (a
// device such as NUL or CON, a named pipe), which is written in place; else
// none, and the path is replaced.
UniqueHandle open_if_not_a_file(const std::filesystem::path& path) {
  UniqueHandle handle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle || ::GetFileType(handle.get()) == FILE_TYPE_DISK) return {};
  return handle;
}

}  // namespace

void replace_file(const std::filesystem::path& path,
                  const std::function<void(std::ostream&)>& produce) {
  if (UniqueHandle device = open_if_not_a_file(path)) {
    stream_to(device.get(), path, produce);
    if (!::CloseHandle(device.release())) throw last_error(path);
    return;
  }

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

  stream_to(temporary.handle(), path, produce);
  if (!::FlushFileBuffers(temporary.handle()) || !temporary.close()) {
    throw last_error(path);
  }
  if (!::MoveFileExW(temporary.name().c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw last_error(path);
  }
  temporary.release();
}

}  // namespace platform
