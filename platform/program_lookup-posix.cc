/*
 * Implements POSIX program lookup. program_search_list joins the child's and then the suite's PATH
 * entries, split on ':'. find_program uses a name holding a '/' as given and otherwise tries each
 * listed directory in order with the runnability check. The default check, is_runnable_file, wants
 * a file that exists, is not a directory and is executable for the caller.
 */
#include <sys/stat.h>

#include <unistd.h>
#include <optional>
#include <string_view>

#include "platform/error.h"
#include "platform/program_lookup.h"

namespace platform {

bool is_runnable_file(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> program_search_list(std::optional<std::string_view> child_path,
                                             std::optional<std::string_view> suite_path) {
  std::vector<std::string> list;
  for (const auto& path_list : {child_path, suite_path}) {
    if (!path_list) continue;
    for (auto& entry : split_path_list(*path_list, ':'))
      list.push_back(std::move(entry));
  }
  return list;
}

std::string find_program(std::string_view program, std::span<const std::string> search_list,
                         const IsRunnable& is_runnable) {
  if (program.empty() || program.back() == '/') {
    throw Error::custom(ErrorKind::kInvalidInput, "program path has no file name");
  }
  // A path holding any '/', relative ones included, is neither searched for nor checked.
  if (program.find('/') != std::string_view::npos) return std::string(program);
  for (const auto& dir : search_list) {
    std::string candidate = dir;
    // A separator is added only when the directory lacks one, so "/child/" and "/child" give the
    // same candidate.
    if (candidate.back() != '/') candidate += '/';
    candidate += program;
    if (is_runnable(candidate)) return candidate;
  }
  throw Error::custom(ErrorKind::kNotFound, "program not found");
}

}  // namespace platform
