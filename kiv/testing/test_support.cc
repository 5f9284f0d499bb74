/*
 * Formats a RunResult for googletest failure messages and lists or reads files for test
 * assertions, using the platform's path conversions.
 */
#include "kiv/testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kiv::test_support {

void PrintTo(const RunResult& result, std::ostream* os) {
  *os << "{exit " << result.exit_code << ", out " << ::testing::PrintToString(result.out)
      << ", err " << ::testing::PrintToString(result.err) << "}";
}

std::vector<std::string> tree(const std::filesystem::path& root) {
  std::vector<std::string> paths;
  // Directories are listed as well as files, and backslashes become slashes so expected lists read
  // the same on every platform. The sort fixes the unspecified iteration order.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string relative = path_utf8(std::filesystem::relative(entry.path(), root));
    std::replace(relative.begin(), relative.end(), '\\', '/');
    paths.push_back(std::move(relative));
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path_utf8(path));
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace kiv::test_support
