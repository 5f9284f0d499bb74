// Finding the file a program name denotes, before a child is started.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whether a candidate file may be started; by default an executable that is
// not a directory.
using IsRunnable = std::function<bool(const std::string& path)>;
bool is_runnable_file(const std::string& path);

// Resolves `program` to the path to start. An empty program or one ending in
// a separator fails ("program path has no file name", invalid input); a
// program holding a separator is used as given; a bare name is searched in
// the non-empty entries of the child's PATH, then of the suite's own PATH,
// never in the working directory ("program not found", not found).
// Throws platform::Error.
std::string find_program(std::string_view program, std::optional<std::string_view> child_path,
                         std::optional<std::string_view> suite_path,
                         const IsRunnable& is_runnable = is_runnable_file);

}  // namespace platform
