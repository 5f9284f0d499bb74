/*
 * Starts a program with CreateProcessW, with its standard input read from a delete-on-close
 * temporary file and its standard output and error captured through two anonymous pipes, and
 * creates and removes scratch directories. The Child constructor makes only the three standard
 * handles inheritable and passes them in a handle list. It builds a quoted command line from the
 * UTF-8 arguments and a sorted environment block with QEL_HOME replaced, then keeps the process
 * handle and the pipes' read ends in a Running record. wait() reads standard error on a second
 * thread while reading standard output, then waits for the process and takes its exit code.
 * Temporary names take a random six-character suffix and are drawn again when taken.
 */
#include <windows.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>

#include "kiv/file_handle.h"
#include "kiv/testing/test_support.h"
#include "kiv/utf16.h"

namespace kiv::test_support {
namespace {

// GetLastError is read inside, so this must be called before any other API call can overwrite the
// thread's last error.
[[noreturn]] void throw_last_error(const std::string& what) {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

// FileHandle stores handles as its Native type; handle_of and own cast in each direction, and
// own() hands closing over to the FileHandle.
HANDLE handle_of(const FileHandle& file) {
  return reinterpret_cast<HANDLE>(file.get());
}

FileHandle own(HANDLE handle) {
  return FileHandle(reinterpret_cast<FileHandle::Native>(handle));
}

std::filesystem::path temp_base() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
  // GetTempPathW returns the length without the terminating null when the path fits, or the size
  // it would need when it does not, so a result above MAX_PATH means no usable path was written.
  if (length == 0 || length > MAX_PATH) throw_last_error("GetTempPathW");
  return std::filesystem::path(std::wstring(buffer, length));
}

std::wstring random_suffix() {
  constexpr std::wstring_view kAlphabet =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Six characters from an alphabet of 62 give about 5.7e10 names; a collision shows up as an
  // existing file or directory, and the caller draws again.
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::wstring suffix;
  for (int i = 0; i < 6; ++i)
    suffix += kAlphabet[pick(random)];
  return suffix;
}

// The child's standard input comes from a temporary file rather than a
// pipe, so that no writer thread is needed however large the input and a
// child that exits without reading is no matter. It goes away when its last
// handle, the child's included, is closed.
FileHandle input_file(std::string_view data) {
  for (;;) {
    const std::filesystem::path path = temp_base() / (L"kiv_input." + random_suffix());
    const HANDLE handle = ::CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      // CREATE_NEW refuses a name that is already taken, and only that refusal is retried with a
      // fresh suffix.
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      throw_last_error("CreateFileW " + path_utf8(path));
    }
    FileHandle file = own(handle);
    while (!data.empty()) {
      // Each write is at most 1 << 20 bytes, so the cast to DWORD never truncates. WriteFile may
      // still write less, and the loop continues after `written`.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 20));
      DWORD written = 0;
      if (!::WriteFile(handle, data.data(), chunk, &written, nullptr)) {
        throw_last_error("WriteFile");
      }
      data.remove_prefix(written);
    }
    // The child's inherited handle shares this file pointer, so it is moved back to the start;
    // otherwise the child would read from the end and see no input.
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
      throw_last_error("SetFilePointerEx");
    }
    return file;
  }
}

// Neither end is inheritable; the child's end is made so just for the
// child, which inherits it through its handle list and nothing else.
struct Pipe {
  FileHandle read;
  FileHandle write;
};

Pipe make_pipe() {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  // Null security attributes leave both ends non-inheritable, and a size of 0 asks for the default
  // buffer.
  if (!::CreatePipe(&read, &write, nullptr, 0)) throw_last_error("CreatePipe");
  return {own(read), own(write)};
}

void make_inheritable(const FileHandle& file) {
  if (!::SetHandleInformation(handle_of(file), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    throw_last_error("SetHandleInformation");
  }
}

// The command line the Microsoft C runtime splits back into exactly these
// arguments: backslashes are literal except in runs before a quote, which
// the runtime halves.
void append_argument(std::wstring& line, std::wstring_view arg) {
  // An argument with no blank, tab, newline, vertical tab or quote goes through bare. An empty
  // argument is quoted as "" so that it still counts as an argument.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, plus one to escape the quote; elsewhere they stay as
    // they are. For example, a\b"c is written as "a\b\"c".
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

std::wstring command_line(const Invocation& invocation) {
  // The program name is read up to the next quote, without escapes; a
  // Windows path holds no quote.
  std::wstring line = L"\"" + invocation.program.native() + L"\"";
  for (const auto& arg : invocation.args) {
    line += L' ';
    append_argument(line, utf8_to_utf16(arg));
  }
  return line;
}

// The name of an entry "NAME=value"; a name may begin with '=', as the
// per-drive directories ("=C:=C:\x") do.
std::wstring_view entry_name(std::wstring_view entry) {
  // The search for '=' starts after the first character, so "=C:=C:\x" yields "=C:" and "PATH=x"
  // yields "PATH"; an entry with no '=' is all name.
  return entry.substr(0, entry.find(L'=', 1));
}

// The comparison is ordinal with case ignored, so entries named qel_home or Qel_Home are removed
// too.
bool same_name(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The test's environment with QEL_HOME replaced or removed, as the sorted
// block of NUL-terminated entries CreateProcessW takes.
std::wstring environment_block(const std::optional<std::filesystem::path>& qel_home) {
  std::vector<std::wstring> entries;
  wchar_t* strings = ::GetEnvironmentStringsW();
  if (strings == nullptr) throw_last_error("GetEnvironmentStringsW");
  // Entries follow one another, each ending in a NUL, and the block ends at the first empty entry.
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    if (!same_name(entry_name(entry), L"QEL_HOME")) entries.emplace_back(entry);
  }
  ::FreeEnvironmentStringsW(strings);
  if (qel_home) entries.push_back(L"QEL_HOME=" + qel_home->native());
  // Entries are ordered by name alone, case ignored and compared by code unit.
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    const auto x = entry_name(a);
    const auto y = entry_name(b);
    return ::CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                                  static_cast<int>(y.size()), TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const auto& entry : entries) {
    block += entry;
    block += L'\0';
  }
  // With entries present, the NUL after the last one and the final NUL end the block. With none,
  // this extra NUL keeps the block at two NULs.
  if (entries.empty()) block += L'\0';
  block += L'\0';
  return block;
}

class AttributeList {
 public:
  explicit AttributeList(DWORD count) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    storage_.resize(size);
    // list_ points into storage_, which is why the object cannot be copied and must outlive every
    // use of get().
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!::InitializeProcThreadAttributeList(list_, count, 0, &size)) {
      throw_last_error("InitializeProcThreadAttributeList");
    }
  }
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;
  ~AttributeList() { ::DeleteProcThreadAttributeList(list_); }
  LPPROC_THREAD_ATTRIBUTE_LIST get() { return list_; }

 private:
  std::vector<unsigned char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// Reads `pipe` to its end; a writer that has gone reports a broken pipe.
void drain(HANDLE pipe, std::string& sink) {
  char buffer[4096];
  DWORD n = 0;
  // Once every write end is closed, ReadFile fails with a broken pipe. That ends the loop, as does
  // any other failure or a zero-byte read.
  while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    sink.append(buffer, n);
  }
}

}  // namespace

struct Child::Running {
  FileHandle process;
  FileHandle out;
  FileHandle err;
};

Child::Child(Child&& other) noexcept = default;

std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(utf8_to_utf16(text));
}

std::string path_utf8(const std::filesystem::path& path) {
  return utf16_to_utf8(path.native());
}

TempDir::TempDir() {
  for (;;) {
    std::filesystem::path path = temp_base() / (L"kiv_test." + random_suffix());
    if (::CreateDirectoryW(path.c_str(), nullptr)) {
      path_ = std::move(path);
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) throw_last_error("CreateDirectoryW");
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Child::Child(const Invocation& invocation) {
  FileHandle input = input_file(invocation.input);
  Pipe out = make_pipe();
  Pipe err = make_pipe();
  // The three handles are made inheritable only after creation and are listed in the handle-list
  // attribute below, so the child inherits these and no others.
  make_inheritable(input);
  make_inheritable(out.write);
  make_inheritable(err.write);

  HANDLE inherited[] = {handle_of(input), handle_of(out.write), handle_of(err.write)};
  AttributeList attributes(1);
  if (!::UpdateProcThreadAttribute(attributes.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                   inherited, sizeof inherited, nullptr, nullptr)) {
    throw_last_error("UpdateProcThreadAttribute");
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = inherited[0];
  startup.StartupInfo.hStdOutput = inherited[1];
  startup.StartupInfo.hStdError = inherited[2];
  startup.lpAttributeList = attributes.get();

  std::wstring line = command_line(invocation);
  std::wstring environment = environment_block(invocation.qel_home);
  PROCESS_INFORMATION process{};
  // Inheritance must be switched on with TRUE for the handle list to take effect, and
  // CREATE_UNICODE_ENVIRONMENT matches the wide environment block.
  if (!::CreateProcessW(invocation.program.c_str(), line.data(), nullptr, nullptr, TRUE,
                        EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                        environment.data(),
                        invocation.cwd.empty() ? nullptr : invocation.cwd.c_str(),
                        &startup.StartupInfo, &process)) {
    throw_last_error("CreateProcessW " + path_utf8(invocation.program));
  }
  ::CloseHandle(process.hThread);
  // Only the process handle is waited on, so the thread handle is closed at once. When the
  // constructor returns, the parent's input handle and pipe write ends close, so the reads in
  // wait() end once the child's copies are gone.
  running_ = std::make_unique<Running>(
      Running{own(process.hProcess), std::move(out.read), std::move(err.read)});
}

Child::~Child() {
  // A moved-from Child has no Running record, and one that wait() has finished with has an invalid
  // process handle.
  if (!running_ || !running_->process.valid()) return;
  const HANDLE process = handle_of(running_->process);
  ::TerminateProcess(process, 1);
  ::WaitForSingleObject(process, INFINITE);
}

RunResult Child::wait() {
  RunResult result;
  {
    // Reading standard error on its own thread keeps the child from blocking on a full pipe while
    // standard output is read. The jthread joins at the closing brace, before result is used.
    std::jthread err_reader([&] { drain(handle_of(running_->err), result.err); });
    drain(handle_of(running_->out), result.out);
  }
  const HANDLE process = handle_of(running_->process);
  // Waiting is still needed after both pipes end, since a process can close its outputs before it
  // exits.
  if (::WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0) {
    throw_last_error("WaitForSingleObject");
  }
  DWORD code = 0;
  if (!::GetExitCodeProcess(process, &code)) throw_last_error("GetExitCodeProcess");
  // Releasing the handle marks the child finished, so the destructor does not terminate it.
  running_->process.reset();
  // All 32 bits, read as signed.
  result.exit_code = static_cast<int>(code);
  return result;
}

}  // namespace kiv::test_support
