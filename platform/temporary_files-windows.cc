#include <windows.h>

#include "platform/error.h"
#include "platform/last_error-windows.h"
#include "platform/temporary_files.h"
#include "platform/unique_handle-windows.h"

namespace platform {

// Opens the file at `path` sharing nothing, which fails while a writer holds
// it, and, when `remove`, removes it through that handle.
TemporaryFileState detail::take_temporary_file(const std::filesystem::path& path, bool remove) {
  // The link itself, never what it names: a link is never a writer's.
  UniqueHandle file(::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return TemporaryFileState::kBeingWritten;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return TemporaryFileState::kGone;
    }
    throw Error::os(static_cast<int>(error), path);
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(file.get(), &information)) throw last_error(path);
  if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
      0) {
    return TemporaryFileState::kGone;
  }
  if (remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                      sizeof disposition)) {
      throw last_error(path);
    }
  }
  // The removal happens as the handle closes.
  if (!::CloseHandle(file.release())) throw last_error(path);
  return TemporaryFileState::kAbandoned;
}

}  // namespace platform
