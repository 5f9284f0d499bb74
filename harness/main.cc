#include "harness/main.h"

#include <iostream>
#include <string_view>
#include <thread>
#include <vector>

#include "harness/driver.h"
#include "platform/arguments.h"
#include "platform/environment.h"
#include "platform/terminal.h"

namespace harness {

int main(std::span<const Case> cases, int argc, char** argv) {
  std::vector<RunnableCase> runnable;
  runnable.reserve(cases.size());
  for (const Case& c : cases)
    runnable.push_back({c.name, c.run});

  const std::vector<std::string> arguments = platform::command_line_arguments(argc, argv);
  std::vector<std::string_view> args;
  for (std::size_t i = 1; i < arguments.size(); ++i)
    args.emplace_back(arguments[i]);
  const platform::ConsoleOutput console;

  Context context{
      .test_threads_env = platform::get_env("GOLDEN_KIV_TEST_THREADS"),
      .hardware_threads = std::thread::hardware_concurrency(),
      // NO_COLOR disables colour whatever its value, even an empty one.
      .colour = console.colour() && !platform::get_env("NO_COLOR").has_value(),
      .out = std::cout,
      .err = std::cerr,
  };
  return run_main(runnable, args, context);
}

}  // namespace harness
