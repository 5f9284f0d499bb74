#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "kiv/errors.h"
#include "kiv/pending_file.h"

namespace kiv {
namespace {

constexpr std::string_view kTemplateSuffix = "XXXXXX";

int fd_of(const FileHandle& file) {
  return static_cast<int>(file.get());
}

// Flushes the directory entry changes of `dir` (a rename into it) to disk.
void sync_directory(const std::filesystem::path& dir) {
  FileHandle fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) throw system_failure("cannot open directory", dir, errno);
  // Some file systems cannot sync a directory (EINVAL); the rename has
  // still happened, so that is not worth failing over.
  if (::fsync(fd_of(fd)) != 0 && errno != EINVAL) {
    throw system_failure("cannot sync directory", dir, errno);
  }
}

}  // namespace

PendingFile::PendingFile(const std::filesystem::path& dir, std::string_view stem) {
  std::string name = ".";
  name += stem;
  name += '.';
  name += kTemplateSuffix;
  std::string templ = (dir / name).string();
  // mkstemp creates the file with O_EXCL, so no two writers share a name.
  file_.reset(::mkstemp(templ.data()));
  if (!file_.valid()) throw system_failure("cannot create a file in", dir, errno);
  tag_ = templ.substr(templ.size() - kTemplateSuffix.size());
  path_ = std::move(templ);
}

PendingFile::~PendingFile() {
  if (!committed_) ::unlink(path_.c_str());
}

void PendingFile::write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd_of(file_), data.data(), data.size());
    if (n >= 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      throw system_failure("cannot write", path_, errno);
    }
  }
}

void PendingFile::commit(const std::filesystem::path& destination) {
  // The data must be on disk before the name is, or a crash could leave a
  // complete-looking name over an empty file.
  if (::fsync(fd_of(file_)) != 0) throw system_failure("cannot sync", path_, errno);
  if (!file_.close()) throw system_failure("cannot close", path_, errno);
  if (std::rename(path_.c_str(), destination.c_str()) != 0) {
    throw system_failure("cannot rename into place", destination, errno);
  }
  committed_ = true;
  sync_directory(destination.parent_path());
}

}  // namespace kiv
