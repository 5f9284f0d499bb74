#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/program_lookup.h"

namespace platform {
namespace {

std::optional<std::string> search(std::string_view name, std::string_view path_list,
                                  const IsRunnable& is_runnable) {
  while (true) {
    const auto colon = path_list.find(':');
    const auto dir = path_list.substr(0, colon);
    // An empty entry would mean the working directory, which is never searched.
    if (!dir.empty()) {
      std::string candidate(dir);
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      if (is_runnable(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    path_list.remove_prefix(colon + 1);
  }
}

}  // namespace

bool is_runnable_file(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string find_program(std::string_view program, std::optional<std::string_view> child_path,
                         std::optional<std::string_view> suite_path,
                         const IsRunnable& is_runnable) {
  if (program.empty() || program.back() == '/') {
    throw Error::custom(ErrorKind::kInvalidInput, "program path has no file name");
  }
  if (program.find('/') != std::string_view::npos) return std::string(program);
  for (const auto& path_list : {child_path, suite_path}) {
    if (!path_list) continue;
    if (auto found = search(program, *path_list, is_runnable)) return *found;
  }
  throw Error::custom(ErrorKind::kNotFound, "program not found");
}

}  // namespace platform
