/*
 * Writes a file whole through a temporary file beside it, which commit renames into place.
 */
#include "kiv/pending_file.h"
#include <string_view>

#include "kiv/system.h"

namespace kiv {

void write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  PendingFile file(path.parent_path(), path_text(path.filename()));
  file.write(content);
  file.commit(path);
}

}  // namespace kiv
