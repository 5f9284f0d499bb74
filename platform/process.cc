#include "platform/process.h"

#include <new>
#include <system_error>
#include <thread>

#include "platform/child.h"
#include "platform/environment.h"
#include "platform/error.h"
#include "platform/program_lookup.h"

namespace platform {
namespace {

// Reads the pipe to its end. A read error leaves the stream empty: the run is
// judged on what the child reports, not on how its output arrived. Our end is
// then closed, so that a child still writing meets a broken pipe instead of
// blocking on a pipe nobody reads. Should memory run out, the rest is read
// and dropped for the same reason.
void drain(detail::ReadPipe& pipe, ByteBuffer& out) {
  constexpr std::size_t kChunk = 64 * 1024;
  char discard[4096];
  bool keeping = true;
  while (true) {
    std::span<char> room(discard);
    if (keeping) {
      try {
        room = std::span<char>(out.prepare(kChunk), kChunk);
      } catch (const std::bad_alloc&) {
        keeping = false;
        out.clear();
        continue;
      }
    }
    const auto n = pipe.read(room);
    if (!n) {
      out.clear();
      pipe.close();
      return;
    }
    if (*n == 0) return;
    if (keeping) out.commit(*n);
  }
}

}  // namespace

ProcessResult run_process(const ProcessSpec& spec) {
  auto environment = merge_environment(environment_entries(), spec.env_overrides);
  const auto suite_path = get_env("PATH");
  const std::string program = find_program(
      spec.program, program_search_list(
                        find_env_entry(environment, "PATH"),
                        suite_path ? std::optional<std::string_view>(*suite_path) : std::nullopt));

  std::vector<std::string> argv;
  argv.reserve(spec.args.size() + 1);
  argv.push_back(spec.program);
  argv.insert(argv.end(), spec.args.begin(), spec.args.end());

  auto child = detail::start_child(program, argv, environment);

  ProcessResult result;
  {
    std::jthread stdout_reader;
    std::jthread stderr_reader;
    try {
      stdout_reader = std::jthread([&] { drain(child.output, result.stdout_bytes); });
      stderr_reader = std::jthread([&] { drain(child.errors, result.stderr_bytes); });
    } catch (const std::system_error& error) {
      // A stream nobody will read is closed, so that the child meets a broken
      // pipe there instead of blocking, and can end and be waited for.
      if (!stdout_reader.joinable()) child.output.close();
      child.errors.close();
      throw Error::custom(ErrorKind::kOther,
                          std::string("cannot start an output reader: ") + error.what());
    }
    result.exit_code = child.process.wait();
  }
  return result;
}

}  // namespace platform
