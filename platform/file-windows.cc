#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/last_error-windows.h"
#include "platform/unique_handle-windows.h"
#include "platform/write_all-windows.h"

namespace platform {
std::string read_file(const std::filesystem::path& path) {
  const UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw last_error();
  // A device or a pipe could block a read or never end it (NUL, CON, a
  // named pipe); only a file on a disk is read.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    throw Error::custom(ErrorKind::kInvalidInput, "not a regular file");
  }
  std::string bytes;
  std::vector<char> buffer(64 * 1024);
  while (true) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
      throw last_error();
    }
    if (n == 0) return bytes;
    bytes.append(buffer.data(), n);
  }
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw last_error(path);
  write_all(file.get(), bytes, path);
  // A failing close can be the first report of a failed write.
  if (!::CloseHandle(file.release())) throw last_error(path);
}

void touch_file(const std::filesystem::path& path) {
  UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw last_error();
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  if (!::SetFileTime(file.get(), nullptr, nullptr, &now)) throw last_error();
  if (!::CloseHandle(file.release())) throw last_error();
}

void create_directories(const std::filesystem::path& path) {
  // Walk up to the first entry that exists, then create the rest downwards.
  // std::filesystem would report its failures as errno values, not as the
  // system's own codes.
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = path; !at.empty();) {
    const DWORD attributes = ::GetFileAttributesW(at.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (missing.empty() && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        throw Error::os(ERROR_ALREADY_EXISTS, path);
      }
      break;
    }
    missing.push_back(at);
    auto parent = at.parent_path();
    if (parent == at) break;
    at = std::move(parent);
  }
  for (auto dir = missing.rbegin(); dir != missing.rend(); ++dir) {
    if (::CreateDirectoryW(dir->c_str(), nullptr)) continue;
    const DWORD error = ::GetLastError();
    // Someone else may have made it meanwhile; a directory is all we need.
    const DWORD attributes = ::GetFileAttributesW(dir->c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      continue;
    }
    throw Error::os(static_cast<int>(error), path);
  }
}

bool exists(const std::filesystem::path& path) {
  // Opening with no access rights follows links and succeeds for files and
  // directories alike (the backup flag allows directories).
  const UniqueHandle entry(
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return static_cast<bool>(entry);
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  auto identity = [](const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& information) {
    const UniqueHandle entry(
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return entry && ::GetFileInformationByHandle(entry.get(), &information) != 0;
  };
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  return identity(a, first) && identity(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace platform
