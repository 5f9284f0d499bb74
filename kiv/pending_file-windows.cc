#include <windows.h>

#include <algorithm>
#include <random>
#include <string_view>

#include "kiv/errors.h"
#include "kiv/pending_file.h"
#include "kiv/utf16.h"

namespace kiv {
namespace {

HANDLE handle_of(const FileHandle& file) {
  return reinterpret_cast<HANDLE>(file.get());
}

// Enough draws that only a directory crowded with our own temporary names,
// or one we may not write to at all, makes creation fail.
constexpr int kMaxAttempts = 1000;

std::string random_tag(std::random_device& random) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string tag;
  for (int i = 0; i < 6; ++i)
    tag += kAlphabet[pick(random)];
  return tag;
}

}  // namespace

PendingFile::PendingFile(const std::filesystem::path& dir, std::string_view stem) {
  std::random_device random;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string tag = random_tag(random);
    std::filesystem::path path = dir / utf8_to_utf16("." + std::string(stem) + "." + tag);
    // CREATE_NEW fails when the name is taken, so no two writers share a
    // name. Delete sharing lets the file be renamed and removed while open.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file_.reset(reinterpret_cast<FileHandle::Native>(handle));
      path_ = std::move(path);
      tag_ = std::move(tag);
      return;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      throw system_failure("cannot create a file in", dir, static_cast<int>(error));
    }
  }
  throw system_failure("cannot create a file in", dir, ERROR_FILE_EXISTS);
}

PendingFile::~PendingFile() {
  if (committed_) return;
  // An open file is only marked for deletion; close it so the name goes now.
  file_.reset();
  ::DeleteFileW(path_.c_str());
}

void PendingFile::write(std::string_view data) {
  while (!data.empty()) {
    // WriteFile takes at most 4 GiB at a time.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handle_of(file_), data.data(), chunk, &written, nullptr)) {
      throw system_failure("cannot write", path_, static_cast<int>(::GetLastError()));
    }
    data.remove_prefix(written);
  }
}

void PendingFile::commit(const std::filesystem::path& destination) {
  // The data must be on disk before the name is, or a crash could leave a
  // complete-looking name over an empty file. Write-through makes the
  // rename itself durable before MoveFileExW returns, which is what syncing
  // the directory does on POSIX.
  if (!::FlushFileBuffers(handle_of(file_))) {
    throw system_failure("cannot sync", path_, static_cast<int>(::GetLastError()));
  }
  if (!file_.close()) {
    throw system_failure("cannot close", path_, static_cast<int>(::GetLastError()));
  }
  if (!::MoveFileExW(path_.c_str(), destination.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw system_failure("cannot rename into place", destination,
                         static_cast<int>(::GetLastError()));
  }
  committed_ = true;
}

}  // namespace kiv
