#include "harness/main.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "harness/colour.h"
#include "harness/driver.h"
#include "platform/arguments.h"
#include "platform/environment.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/host_name.h"
#include "platform/interrupt.h"
#include "platform/path_text.h"
#include "platform/replace_file.h"
#include "platform/terminal.h"

namespace harness {

namespace {

// A fresh seed for --shuffle. Without a working random device the clock
// still gives each run its own order; the seed is printed either way.
std::uint64_t fresh_seed() {
  try {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception&) {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  }
}

}  // namespace

int main(std::span<const Case> cases, int argc, char** argv, RunProperties properties,
         SuiteDetails suite) {
  // First, before any thread starts, so that every thread leaves the
  // interruptions to the watch.
  std::optional<platform::InterruptWatch> watch;
  try {
    watch.emplace();
  } catch (const platform::Error& error) {
    std::cerr << "error: cannot watch for interruptions: " << error.what() << std::endl;
    return kFailureStatus;
  }

  const std::vector<std::string> arguments = platform::command_line_arguments(argc, argv);
  std::vector<std::string_view> args;
  for (std::size_t i = 1; i < arguments.size(); ++i)
    args.emplace_back(arguments[i]);
  int status = 0;
  {
    // Restores the console's settings on its way out, before an interrupted
    // run ends the process below.
    const platform::ConsoleOutput console;
    Context context{
        .test_threads_env = platform::get_env("GOLDEN_KIV_TEST_THREADS"),
        .engine_env = EngineEnvironment::read(
            [](std::string_view name) { return platform::get_env(std::string(name).c_str()); }),
        .hardware_threads = std::thread::hardware_concurrency(),
        .colour = colour_wanted(console.colour(), platform::get_env("NO_COLOR")),
        .out = std::cout,
        .err = std::cerr,
        .random_seed = fresh_seed(),
        .hostname = platform::host_name(),
        .replace_file =
            [](const std::string& path, const std::function<void(std::ostream&)>& write) {
              platform::replace_file(platform::path_from_utf8(path), write);
            },
        .check_report_path =
            [](const std::string& path) {
              platform::check_report_path(platform::path_from_utf8(path));
            },
        .touch_file =
            [](const std::string& path) { platform::touch_file(platform::path_from_utf8(path)); },
        .stop_starting = [&] { return watch->interrupted(); },
        .output_lost = [&] { watch->interrupt(platform::Interruption::kOutputLost); },
        .run_properties = std::move(properties),
        .program = arguments.empty() ? std::string() : arguments[0],
        .suite = std::move(suite),
    };
    status = run_main(cases, args, context);
  }
  // An interrupted run ends as the interruption would have ended it, now
  // that the report is out and every home is gone.
  watch->end_as_interrupted();
  return status;
}

}  // namespace harness
