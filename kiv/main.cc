// kiv: a small message drop between named listeners, keeping its state in
// files under $QEL_HOME so that every command is a separate process. The
// entry points, which differ between POSIX and Windows, are in
// main-posix.cc and main-windows.cc.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/cli.h"
#include "kiv/errors.h"
#include "kiv/output.h"

namespace kiv {

int main_with_arguments(const std::vector<std::string>& arguments) {
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  try {
    return run_command_line(args);
  } catch (const UsageError& error) {
    say(std::string("kiv: ") + error.what());
    const std::string_view usage = usage_text();
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return kExitUsage;
  } catch (const InvalidInput& error) {
    say(std::string("kiv: ") + error.what());
    return kExitUsage;
  } catch (const std::exception& error) {
    // Failure and anything the standard library throws (bad_alloc,
    // filesystem_error): the operation failed, the command line was fine.
    say(std::string("kiv: ") + error.what());
    return kExitFailure;
  }
}

}  // namespace kiv
