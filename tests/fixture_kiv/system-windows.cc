/*
 * Windows versions of the same calls, reporting failures as std::runtime_error with the code from
 * GetLastError. Paths and environment entries come from the wide API, and environment text is
 * converted to UTF-8 for the log. There are no signals here, so die_by_signal only throws, which
 * main turns into status 125.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/fixture_kiv/system.h"

namespace fixture_kiv {
namespace {

[[noreturn]] void fail(const char* what) {
  // GetLastError is read when the message is built, so fail must come directly after the failing
  // call.
  throw std::runtime_error(std::string(what) + " failed with error " +
                           std::to_string(::GetLastError()));
}

std::string to_utf8(std::wstring_view wide) {
  // Empty input returns early because a zero result would read as failure.
  if (wide.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
  if (length <= 0) fail("WideCharToMultiByte");
  std::string text(static_cast<std::size_t>(length), '\0');
  if (::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                            length, nullptr, nullptr) != length) {
    fail("WideCharToMultiByte");
  }
  return text;
}

struct CloseHandle {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};

struct FreeEnvironment {
  void operator()(wchar_t* block) const { ::FreeEnvironmentStringsW(block); }
};

}  // namespace

void use_binary_output() {
  // The C runtime's text mode would write each "\n" as "\r\n".
  if (::_setmode(::_fileno(stdout), _O_BINARY) == -1 ||
      ::_setmode(::_fileno(stderr), _O_BINARY) == -1) {
    throw std::runtime_error("cannot put the output streams in binary mode");
  }
}

std::filesystem::path own_executable() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) fail("GetModuleFileNameW");
    // A full buffer means the name may have been cut short.
    if (length < buffer.size()) return std::filesystem::path(buffer.substr(0, length));
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> environment_entries() {
  const std::unique_ptr<wchar_t, FreeEnvironment> block(::GetEnvironmentStringsW());
  if (!block) fail("GetEnvironmentStringsW");
  std::vector<std::string> entries;
  // The block holds NUL-terminated entries ended by an empty one, and each step skips an entry and
  // its NUL.
  for (const wchar_t* entry = block.get(); *entry != L'\0';) {
    const std::wstring_view text(entry);
    entries.push_back(to_utf8(text));
    entry += text.size() + 1;
  }
  return entries;
}

bool create_new_file(const std::filesystem::path& path, std::string_view bytes) {
  // CREATE_NEW fails with ERROR_FILE_EXISTS when the name is taken, which makes claiming a log
  // number atomic.
  const HANDLE raw = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_EXISTS) return false;
    fail("CreateFileW");
  }
  const std::unique_ptr<void, CloseHandle> file(raw);
  while (!bytes.empty()) {
    // Each call writes at most 1 MiB (1 << 20 bytes) so the size fits a DWORD, and only what
    // WriteFile reports as written is dropped.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) fail("WriteFile");
    bytes.remove_prefix(written);
  }
  return true;
}

void remove_own_executable(const std::filesystem::path& self) {
  // The file moves to its own path plus ".removed", replacing any earlier such file, so the next
  // start finds nothing at the old path.
  const std::wstring away = self.wstring() + L".removed";
  if (!::MoveFileExW(self.c_str(), away.c_str(), MOVEFILE_REPLACE_EXISTING)) fail("MoveFileExW");
}

void die_by_signal(int signal) {
  throw std::runtime_error("no signal " + std::to_string(signal) +
                           " on Windows: a crash is a status, which \"exit\" gives");
}

}  // namespace fixture_kiv
