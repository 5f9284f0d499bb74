#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/error.h"
#include "platform/path_text.h"
#include "platform/temp_dir.h"
#include "platform/unique_handle-windows.h"

namespace platform {
namespace {

using GetTempPath2Function = DWORD(WINAPI*)(DWORD, LPWSTR);
using GenRandomFunction = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, ULONG);

// BCryptGenRandom, from the system's own bcrypt.dll and no other.
GenRandomFunction load_gen_random() {
  const HMODULE bcrypt = ::LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (bcrypt == nullptr) throw Error::os(static_cast<int>(::GetLastError()));
  const FARPROC found = ::GetProcAddress(bcrypt, "BCryptGenRandom");
  if (found == nullptr) throw Error::os(static_cast<int>(::GetLastError()));
  return reinterpret_cast<GenRandomFunction>(reinterpret_cast<void (*)()>(found));
}

// GetTempPath2W, where the system has it (Windows 11 and later updates of
// 10), gives processes running as SYSTEM a directory of their own.
GetTempPath2Function get_temp_path2() {
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  const FARPROC found = ::GetProcAddress(kernel, "GetTempPath2W");
  if (found == nullptr) return nullptr;
  // Through a generic function pointer type, which converts to any other.
  return reinterpret_cast<GetTempPath2Function>(reinterpret_cast<void (*)()>(found));
}

// Clears the read-only attribute of the entry itself, never of what a link
// points to, so that it can be deleted.
void clear_read_only(const std::wstring& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return;
  const UniqueHandle entry(::CreateFileW(
      path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!entry) return;
  FILE_BASIC_INFO info{};
  // Zero times leave the times as they are.
  info.FileAttributes = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  ::SetFileInformationByHandle(entry.get(), FileBasicInfo, &info, sizeof info);
}

// Removes one entry that is not a directory to descend into: a file, or a
// link of either kind, which goes as a link. RemoveDirectoryW and DeleteFileW
// act on a junction or symbolic link itself, not on its target.
void remove_entry(const std::wstring& path, DWORD attributes) {
  clear_read_only(path, attributes);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::RemoveDirectoryW(path.c_str());
  } else {
    ::DeleteFileW(path.c_str());
  }
}

// The path in the form that reaches every name NTFS allows. Behind the
// \\?\ prefix the system takes the rest as it is, so `nul` or `aux.txt` is
// a file rather than a device, a trailing dot or space stays part of the
// name, and the 260-character limit no longer applies. Such a path takes no
// `.`, `..` or forward slash, hence the full path first. A path already in a
// device form (\\?\ or \\.\) is left as it is.
std::wstring extended_path(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
  std::wstring full(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  // \\server\share\x is \\?\UNC\server\share\x.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool is_link(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool is_plain_directory(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !is_link(attributes);
}

// Deletes what `dir` holds other than plain directories, which it returns.
std::vector<std::wstring> remove_files_in(const std::wstring& dir) {
  std::vector<std::wstring> subdirectories;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return subdirectories;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = dir + L"\\" + found.cFileName;
    if (is_plain_directory(found.dwFileAttributes)) {
      subdirectories.push_back(std::move(path));
    } else {
      remove_entry(path, found.dwFileAttributes);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return subdirectories;
}

// The directory GetTempPath takes its answer from, so that its failure (a
// TMP longer than the platform's path limit, say) names what to fix: the
// first of TMP, TEMP and USERPROFILE that is set and not empty.
std::filesystem::path temp_directory_asked_for() {
  for (const char* name : {"TMP", "TEMP", "USERPROFILE"}) {
    const std::optional<std::string> value = get_env(name);
    if (value && !value->empty()) return path_from_utf8(*value);
  }
  return {};
}

}  // namespace

std::filesystem::path system_temp_directory() {
  static const GetTempPath2Function temp_path2 = get_temp_path2();
  std::wstring buffer(MAX_PATH + 1, L'\0');
  while (true) {
    const auto size = static_cast<DWORD>(buffer.size());
    const DWORD length = temp_path2 != nullptr ? temp_path2(size, buffer.data())
                                               : ::GetTempPathW(size, buffer.data());
    if (length == 0) {
      const DWORD error = ::GetLastError();
      throw Error::os(static_cast<int>(error), temp_directory_asked_for());
    }
    if (length < size) {
      buffer.resize(length);
      break;
    }
    buffer.resize(length);
  }
  // The answer ends in a separator; keep it only where it is the root's.
  if (buffer.size() > 1 && (buffer.back() == L'\\' || buffer.back() == L'/') &&
      buffer[buffer.size() - 2] != L':') {
    buffer.pop_back();
  }
  return std::filesystem::path(buffer);
}

bool create_directory_once(const std::filesystem::path& path) {
  // Default permissions: the directory inherits those of the temporary
  // directory, which is the user's own.
  if (::CreateDirectoryW(path.c_str(), nullptr)) return true;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return false;
  throw Error::os(static_cast<int>(error), path);
}

void fill_random(std::span<unsigned char> bytes) {
  // Loaded from the system directory at the first random name, and kept:
  // bcrypt.dll brings further libraries with it, which a run that makes no
  // home (--list, --help) would load for nothing at its start.
  static const GenRandomFunction generate = load_gen_random();
  while (!bytes.empty()) {
    const auto chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 20));
    const NTSTATUS status = generate(nullptr, bytes.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      throw Error::custom(ErrorKind::kOther,
                          "the system's random source failed with status " +
                              std::to_string(static_cast<unsigned long>(status)));
    }
    bytes = bytes.subspan(chunk);
  }
}

void remove_tree(const std::filesystem::path& path) noexcept {
  try {
    // Every path below is built on this one, and so reaches what the tool
    // made through such paths itself.
    const std::wstring root = extended_path(path.native());
    const DWORD attributes = ::GetFileAttributesW(root.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (!is_plain_directory(attributes)) {
      remove_entry(root, attributes);
      return;
    }
    // Depth first without recursion, so that a deep tree costs heap, not
    // stack. A directory is removed once everything under it has been.
    struct Pending {
      std::wstring path;
      bool emptied;
    };
    std::vector<Pending> pending;
    pending.push_back({root, false});
    while (!pending.empty()) {
      if (pending.back().emptied) {
        const std::wstring dir = std::move(pending.back().path);
        pending.pop_back();
        const DWORD dir_attributes = ::GetFileAttributesW(dir.c_str());
        remove_entry(dir, dir_attributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_DIRECTORY
                                                                    : dir_attributes);
        continue;
      }
      pending.back().emptied = true;
      for (auto& subdirectory : remove_files_in(pending.back().path))
        pending.push_back({std::move(subdirectory), false});
    }
  } catch (...) {
    // Out of memory: what is left stays, as with any other failure here.
  }
}

}  // namespace platform
