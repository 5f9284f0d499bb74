#include <string>
#include <vector>

#include "platform/command_line-windows.h"
#include "platform/error.h"
#include "platform/wide-windows.h"
#include "support/reproduction.h"

namespace support {

harness::Reproduction reproduction(const platform::Command& command, std::string_view,
                                   std::string_view) {
  std::vector<std::string> argv;
  argv.reserve(command.args.size() + 1);
  argv.push_back(command.program);
  argv.insert(argv.end(), command.args.begin(), command.args.end());
  try {
    return {"command line", platform::wide_to_wtf8(platform::build_command_line(argv))};
  } catch (const platform::Error&) {
    // A program no command line can name (a double quote in it) is told by
    // the run's own error.
    return {};
  }
}

std::string reproduction_block(std::span<const contract::Run>) {
  return "";
}

}  // namespace support
