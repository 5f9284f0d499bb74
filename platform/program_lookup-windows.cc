/*
 * Implements Windows program lookup. program_search_list puts the child's PATH entries first, then
 * the suite's own directory and the system and Windows directories, then the suite's PATH entries,
 * dropping empty ones. find_program returns a program holding a slash or backslash as given,
 * adding .exe only when that file is runnable. A bare name gets .exe unless it holds a dot and is
 * looked for through the list in order. is_runnable_file, the default check, asks only that the
 * path exists and is not a directory.
 */
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/executable.h"
#include "platform/own_executable-windows.h"
#include "platform/program_lookup.h"
#include "platform/wide-windows.h"

namespace platform {
namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool ends_in_exe(std::string_view program) {
  // The suffix is lower case; the file system ignores case in ASCII.
  const std::string_view suffix = executable_suffix();
  if (program.size() < suffix.size()) return false;
  const std::string_view end = program.substr(program.size() - suffix.size());
  // This folds ASCII only: 'A' (65) plus 32 gives 'a' (97), and every other byte is left as it is.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::equal(end.begin(), end.end(), suffix.begin(),
                    [&](char a, char b) { return lower(a) == b; });
}

// A directory the system reports through a call that fills a buffer and
// returns the length, or the size it needs when the buffer is too small.
template <typename Query>
std::optional<std::string> system_directory(Query query) {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    // The query returns 0 on failure. It returns the length without the zero when the text fits,
    // and otherwise the size it needs, zero included. With 260 slots and 300 needed, the first
    // call returns 300, the buffer grows to 300, and the second call returns 299, which is below
    // the size.
    const UINT length = query(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return wide_to_wtf8(buffer);
    }
    buffer.resize(length);
  }
}

// The directory that holds the suite's own executable.
std::optional<std::string> own_directory() {
  std::optional<std::wstring> path = own_executable_path();
  if (!path) return std::nullopt;
  const auto slash = path->find_last_of(L"\\/");
  // A path with no separator has no directory part to give.
  if (slash == std::wstring::npos) return std::nullopt;
  path->resize(slash);
  return wide_to_wtf8(*path);
}

}  // namespace

bool is_runnable_file(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(wtf8_to_wide(path).c_str());
  // Windows has no executable bit to test, so any existing file that is not a directory counts.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::vector<std::string> program_search_list(std::optional<std::string_view> child_path,
                                             std::optional<std::string_view> suite_path) {
  std::vector<std::string> list;
  if (child_path) list = split_path_list(*child_path, ';');
  for (auto dir : {own_directory(), system_directory([](wchar_t*buffer, UINT size) {
                     return ::GetSystemDirectoryW(buffer, size);
                   }),
                   system_directory([](wchar_t*buffer, UINT size) {
                     return ::GetWindowsDirectoryW(buffer, size);
                   })}) {
    // A directory that cannot be read, or is empty, is skipped rather than added as an empty
    // entry.
    if (dir && !dir->empty()) list.push_back(std::move(*dir));
  }
  if (suite_path) {
    for (auto& entry : split_path_list(*suite_path, ';'))
      list.push_back(std::move(entry));
  }
  return list;
}

std::string find_program(std::string_view program, std::span<const std::string> search_list,
                         const IsRunnable& is_runnable) {
  if (program.empty() || is_separator(program.back())) {
    throw Error::custom(ErrorKind::kInvalidInput, "program path has no file name");
  }
  if (program.find_first_of("\\/") != std::string_view::npos) {
    // A name already ending in .exe, in any case, is returned without checking that it exists.
    if (ends_in_exe(program)) return std::string(program);
    std::string with_exe = std::string(program) + std::string(executable_suffix());
    if (is_runnable(with_exe)) return with_exe;
    // When neither form is runnable, the name goes back unchanged.
    return std::string(program);
  }
  std::string name(program);
  // Any dot suppresses the suffix: "tool.cmd" is searched as written.
  if (name.find('.') == std::string::npos) name += executable_suffix();
  for (const auto& dir : search_list) {
    std::string candidate = dir;
    // A backslash is added after a directory ending in neither separator: "E:/fwd" gives
    // "E:/fwd\last.exe".
    if (!is_separator(candidate.back())) candidate += '\\';
    candidate += name;
    if (is_runnable(candidate)) return candidate;
  }
  throw Error::custom(ErrorKind::kNotFound, "program not found");
}

}  // namespace platform
