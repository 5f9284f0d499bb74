// Files that appear whole or not at all. A PendingFile is written under a
// hidden temporary name and renamed to its real name only once complete, so
// a reader never sees part of it; one dropped before commit() is removed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "kiv/file_handle.h"

namespace kiv {

class PendingFile {
 public:
  // Creates an empty, uniquely named file ".<stem>.XXXXXX" in `dir`, which
  // must exist and be on the same file system as the final name.
  PendingFile(const std::filesystem::path& dir, std::string_view stem);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  void write(std::string_view data);

  // The random part of the temporary name: unique among the files in the
  // directory for as long as this one exists.
  const std::string& unique_tag() const { return tag_; }

  // Flushes the data to disk and renames the file to `destination`,
  // replacing any file there.
  void commit(const std::filesystem::path& destination);

 private:
  std::filesystem::path path_;
  std::string tag_;
  FileHandle file_;
  bool committed_ = false;
};

// Writes `content` to `path` through a PendingFile in the same directory.
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace kiv
