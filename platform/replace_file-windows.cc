#include <windows.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/last_error-windows.h"
#include "platform/replace_file.h"
#include "platform/temporary_files.h"
#include "platform/unique_handle-windows.h"
#include "platform/write_all-windows.h"
#include "platform/write_buffer.h"

namespace platform {
namespace {

// A temporary file of this process's own, open through a handle that shares
// nothing from its creation until it is dropped, so that no other process
// can open it meanwhile, nor take it for abandoned (temporary_files.h). The
// handle also renames it, and removes it when dropped unless the rename has
// taken it: nothing is done by name once the handle has let the file go.
class TemporaryFile {
 public:
  explicit TemporaryFile(HANDLE handle) : handle_(handle) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    if (!renamed_) {
      FILE_DISPOSITION_INFO disposition{};
      disposition.DeleteFile = TRUE;
      ::SetFileInformationByHandle(handle_, FileDispositionInfo, &disposition, sizeof disposition);
    }
    ::CloseHandle(handle_);
  }
  HANDLE handle() const { return handle_; }
  // Renames the file over `target`, which it replaces.
  bool rename_over(const std::filesystem::path& target) {
    // A full path, as the system makes one (std::filesystem::absolute would
    // mangle a \\?\ path, which regular_file_behind gives).
    std::wstring to(MAX_PATH, L'\0');
    while (true) {
      const DWORD n =
          ::GetFullPathNameW(target.c_str(), static_cast<DWORD>(to.size()), to.data(), nullptr);
      if (n == 0) return false;
      if (n < to.size()) {
        to.resize(n);
        break;
      }
      to.resize(n);
    }
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + (to.size() + 1) * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::copy(to.begin(), to.end(), info->FileName);
    info->FileName[to.size()] = L'\0';
    renamed_ = ::SetFileInformationByHandle(handle_, FileRenameInfo, info,
                                            static_cast<DWORD>(buffer.size())) != 0;
    return renamed_;
  }
  bool close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  HANDLE handle_;
  bool renamed_ = false;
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
  // A name of this process's own beside the target, so that the rename stays
  // within one volume; one that exists (a stale one from an earlier process
  // with the same id) is passed over rather than reused. Shared with no one,
  // and open for DELETE, which the rename through the handle needs.
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring name;
  for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
    name = temporary_file_name(target, ::GetCurrentProcessId(), attempt).native();
    handle = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_EXISTS || attempt + 1 == kTemporaryFileAttempts) {
        throw Error::os(static_cast<int>(error), named);
      }
    }
  }
  TemporaryFile temporary(handle);

  stream_to(temporary.handle(), named, produce);
  if (!::FlushFileBuffers(temporary.handle())) throw last_error(named);
  // Renamed while the handle still holds it, so that no cleaner takes it for
  // abandoned before it has its name.
  if (!temporary.rename_over(target)) throw last_error(named);
  if (!temporary.close()) throw last_error(named);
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
