#include <windows.h>
#include <optional>

#include "kiv/errors.h"
#include "kiv/file_handle.h"
#include "kiv/file_ops.h"

namespace kiv {
namespace {

int last_error() {
  return static_cast<int>(::GetLastError());
}

// A pipe whose writer has closed reports ERROR_BROKEN_PIPE rather than a
// read of zero bytes; both are the end of the input.
std::string read_all(HANDLE handle, const std::filesystem::path& what) {
  std::string data;
  char buffer[64 * 1024];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(handle, buffer, sizeof buffer, &n, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return data;
      throw system_failure("cannot read", what, static_cast<int>(error));
    }
    if (n == 0) return data;
    data.append(buffer, n);
  }
}

DWORD attributes(const std::filesystem::path& path) {
  return ::GetFileAttributesW(path.c_str());
}

}  // namespace

std::string read_standard_input() {
  return read_all(::GetStdHandle(STD_INPUT_HANDLE), "standard input");
}

std::optional<std::string> read_file_if_present(const std::filesystem::path& path) {
  // Shared for writing and deleting too, so that another kiv replacing the
  // file meanwhile is not refused.
  FileHandle file(reinterpret_cast<FileHandle::Native>(::CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    throw system_failure("cannot open", path, static_cast<int>(error));
  }
  return read_all(reinterpret_cast<HANDLE>(file.get()), path);
}

void ensure_directory(const std::filesystem::path& path) {
  // Walk down from the top so each missing level is made in turn. A level
  // that exists is fine however creating it failed: the drive's root
  // answers "access denied" rather than "already exists".
  std::filesystem::path partial;
  for (const auto& part : path) {
    partial /= part;
    if (::CreateDirectoryW(partial.c_str(), nullptr)) continue;
    const int error = last_error();
    if (directory_exists(partial)) continue;
    throw system_failure("cannot create directory", partial,
                         error == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : error);
  }
}

bool file_exists(const std::filesystem::path& path) {
  const DWORD found = attributes(path);
  return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool directory_exists(const std::filesystem::path& path) {
  const DWORD found = attributes(path);
  return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool remove_file_if_present(const std::filesystem::path& path) {
  if (::DeleteFileW(path.c_str())) return true;
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  throw system_failure("cannot remove", path, static_cast<int>(error));
}

}  // namespace kiv
