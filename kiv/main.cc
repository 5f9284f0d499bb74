// kiv: a small message drop between named listeners, keeping its state in
// files under $QEL_HOME so that every command is a separate process.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/cli.h"
#include "kiv/errors.h"
#include "kiv/output.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    return kiv::run_command_line(args);
  } catch (const kiv::UsageError& error) {
    kiv::say(std::string("kiv: ") + error.what());
    const std::string_view usage = kiv::usage_text();
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return kiv::kExitUsage;
  } catch (const kiv::InvalidInput& error) {
    kiv::say(std::string("kiv: ") + error.what());
    return kiv::kExitUsage;
  } catch (const std::exception& error) {
    // Failure and anything the standard library throws (bad_alloc,
    // filesystem_error): the operation failed, the command line was fine.
    kiv::say(std::string("kiv: ") + error.what());
    return kiv::kExitFailure;
  }
}
