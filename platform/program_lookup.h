// Finding the file a program name denotes, before a child is started.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether a candidate file may be started; by default, on POSIX an executable
// that is not a directory, on Windows an existing file that is not one.
using IsRunnable = std::function<bool(const std::string& path)>;
bool is_runnable_file(const std::string& path);

// The directories a bare name is searched in, in order: the non-empty entries
// of the child's PATH first and those of the suite's own PATH last, with the
// platform's fixed places (on Windows: the suite's own directory, the system
// directory and the Windows directory) between them. Never the working
// directory.
std::vector<std::string> program_search_list(std::optional<std::string_view> child_path,
                                             std::optional<std::string_view> suite_path);

// Resolves `program` to the path to start. An empty program or one ending in
// a separator fails ("program path has no file name", invalid input); a
// program holding a separator is not searched for; a bare name is looked for
// in `search_list` ("program not found", not found). On Windows ".exe" is
// added as the system's own lookup adds it. Throws platform::Error.
std::string find_program(std::string_view program, std::span<const std::string> search_list,
                         const IsRunnable& is_runnable = is_runnable_file);

// The non-empty entries of a PATH-style list: an empty entry would stand for
// the working directory, which is never searched.
std::vector<std::string> split_path_list(std::string_view list, char separator);

}  // namespace platform
