#include "kiv/pending_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "kiv/errors.h"
#include "kiv/file_ops.h"

namespace kiv {
namespace {

constexpr std::string_view kTemplateSuffix = "XXXXXX";

}  // namespace

PendingFile::PendingFile(const std::filesystem::path& dir, std::string_view stem) {
  std::string name = ".";
  name += stem;
  name += '.';
  name += kTemplateSuffix;
  std::string templ = (dir / name).string();
  // mkstemp creates the file with O_EXCL, so no two writers share a name.
  fd_.reset(::mkstemp(templ.data()));
  if (!fd_.valid()) throw system_failure("cannot create a file in", dir, errno);
  path_ = std::move(templ);
}

PendingFile::~PendingFile() {
  if (!committed_) ::unlink(path_.c_str());
}

void PendingFile::write(std::string_view data) {
  write_all(fd_.get(), data, path_);
}

std::string PendingFile::unique_tag() const {
  const std::string name = path_.filename().string();
  return name.substr(name.size() - kTemplateSuffix.size());
}

void PendingFile::commit(const std::filesystem::path& destination) {
  // The data must be on disk before the name is, or a crash could leave a
  // complete-looking name over an empty file.
  if (::fsync(fd_.get()) != 0) throw system_failure("cannot sync", path_, errno);
  if (fd_.close() != 0) throw system_failure("cannot close", path_, errno);
  if (std::rename(path_.c_str(), destination.c_str()) != 0) {
    throw system_failure("cannot rename into place", destination, errno);
  }
  committed_ = true;
  sync_directory(destination.parent_path());
}

void write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  PendingFile file(path.parent_path(), path.filename().string());
  file.write(content);
  file.commit(path);
}

}  // namespace kiv
