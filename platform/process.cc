#include "platform/process.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/child.h"
#include "platform/environment.h"
#include "platform/error.h"
#include "platform/program_lookup.h"
#include "platform/running_children.h"
#include "platform/thread_listener.h"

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

// Counts the readers still running, so that the run can wait for them with
// a time limit and say why it waits.
class ReadersLeft {
 public:
  explicit ReadersLeft(int count) : count_(count) {}
  void done() {
    bool last = false;
    {
      std::lock_guard lock(mutex_);
      last = --count_ == 0;
    }
    // Only the last one ends the run's wait: waking it for the first would
    // only put it to sleep again, at the price of a wake-up of its thread.
    if (last) changed_.notify_all();
  }
  // Whether all are done by `deadline`.
  bool wait_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [&] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_;
};

// Once the child has ended, its output stays open only while something it
// started holds it; the run keeps waiting, but after a while says so, since
// nothing else would tell a person why the run does not end.
void wait_for_readers(const Command& command, ReadersLeft& readers,
                      const detail::RunningChild& child) {
  ThreadListener* const listener = thread_listener();
  const std::chrono::nanoseconds delay =
      listener ? listener->held_output_delay() : kDefaultHeldOutputDelay;
  if (readers.wait_until(std::chrono::steady_clock::now() + delay)) return;
  if (listener && !child.cut_short()) listener->output_held_open(command, delay);
}

}  // namespace

namespace {

std::string look_up(const Command& command, const std::vector<std::string>& environment) {
  const auto suite_path = get_env("PATH");
  return find_program(command.program,
                      program_search_list(find_env_entry(environment, "PATH"),
                                          suite_path ? std::optional<std::string_view>(*suite_path)
                                                     : std::nullopt));
}

}  // namespace

std::string program_path(const Command& command) {
  return look_up(command, merge_environment(environment_entries(), command.env_overrides));
}

CommandResult run_process(const Command& command) {
  auto environment = merge_environment(environment_entries(), command.env_overrides);
  const std::string program = look_up(command, environment);

  std::vector<std::string> argv;
  argv.reserve(command.args.size() + 1);
  argv.push_back(command.program);
  argv.insert(argv.end(), command.args.begin(), command.args.end());

  detail::RunningChild running(program, argv, environment);
  detail::StartedChild& child = running.child();

  CommandResult result;
  {
    ReadersLeft readers(2);
    std::jthread stdout_reader;
    std::jthread stderr_reader;
    try {
      stdout_reader = std::jthread([&] {
        drain(child.output, result.stdout_bytes);
        readers.done();
      });
      stderr_reader = std::jthread([&] {
        drain(child.errors, result.stderr_bytes);
        readers.done();
      });
    } catch (const std::system_error& error) {
      // A stream nobody will read is closed, so that the child meets a broken
      // pipe there instead of blocking, and can end and be waited for.
      if (!stdout_reader.joinable()) child.output.close();
      child.errors.close();
      throw Error::custom(ErrorKind::kOther,
                          std::string("cannot start an output reader: ") + error.what());
    }
    static_cast<Termination&>(result) = running.wait();
    wait_for_readers(command, readers, running);
  }
  if (running.cut_short()) throw InterruptedRun(std::move(result), running.cut_short_by());
  // A run that ends while an interruption is on its way is interrupted too,
  // not judged on what its child did on the way out. Its thread does not
  // wait for one: whoever judges the run does (thread_listener.h).
  const std::chrono::nanoseconds settle = detail::interruption_settle_time(result.exit_code);
  if (settle > std::chrono::nanoseconds::zero() && detail::running_children().watched()) {
    if (ThreadListener* const listener = thread_listener()) {
      listener->run_unsettled(std::chrono::steady_clock::now() + settle);
    }
  }
  return result;
}

}  // namespace platform
