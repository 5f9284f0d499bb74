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

void replace_through_temporary(const std::filesystem::path& target,
                               const std::filesystem::path& named,
                               const std::function<void(std::ostream&)>& produce) {
  // A name of this process's own beside the target, so that the move stays
  // within one volume; a stale one from an earlier process with the same id
  // is passed over rather than reused.
  const std::wstring base =
      target.native() + L".tmp" + std::to_wstring(::GetCurrentProcessId()) + L"-";
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring name;
  for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
    name = base + std::to_wstring(attempt);
    handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_EXISTS || attempt == 99) {
        throw Error::os(static_cast<int>(error), named);
      }
    }
  }
  TemporaryFile temporary(handle, name);

  stream_to(temporary.handle(), named, produce);
  if (!::FlushFileBuffers(temporary.handle()) || !temporary.close()) {
    throw last_error(named);
  }
  if (!::MoveFileExW(temporary.name().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw last_error(named);
  }
  temporary.release();
}

std::filesystem::path regular_file_behind(const std::filesystem::path& path) {
  // Opening follows links (and junctions); the backup flag lets a directory
  // open too, so that it is told apart rather than failing to open.
  const UniqueHandle entry(
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      throw Error::os(static_cast<int>(error), path);
    }
    // Nothing to open, yet a link may stand there: moving a file over it
    // would replace the link.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      throw Error::custom(ErrorKind::kNotFound, "a symbolic link to nothing", path);
    }
    return path;
  }
  if (::GetFileType(entry.get()) != FILE_TYPE_DISK) {
    throw Error::custom(ErrorKind::kInvalidInput, "not a regular file", path);
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(entry.get(), &information)) throw last_error(path);
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw Error::custom(ErrorKind::kInvalidInput, "Is a directory", path);
  }
  // The name of the file the handle reached, so that a link's target, not
  // the link, is what gets replaced.
  std::wstring final_name(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = ::GetFinalPathNameByHandleW(entry.get(), final_name.data(),
                                                static_cast<DWORD>(final_name.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) throw last_error(path);
    if (n < final_name.size()) {
      final_name.resize(n);
      return final_name;
    }
    final_name.resize(n);
  }
}

void replace_file(const std::filesystem::path& path,
                  const std::function<void(std::ostream&)>& produce) {
  if (UniqueHandle device = open_if_not_a_file(path)) {
    stream_to(device.get(), path, produce);
    if (!::CloseHandle(device.release())) throw last_error(path);
    return;
  }

  replace_through_temporary(path, path, produce);
}

}  // namespace platform
