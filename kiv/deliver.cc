#include <chrono>
#include <cstdio>
#include <string>

#include "kiv/commands.h"
#include "kiv/errors.h"
#include "kiv/file_ops.h"
#include "kiv/listeners.h"
#include "kiv/output.h"
#include "kiv/pending_file.h"
#include "kiv/system.h"

namespace kiv {
namespace {

// A record is the line "From: <sender>" followed by the message exactly as
// read. The sender is an id, so the header line cannot be forged by it.
std::string record_header(const std::string& sender) {
  return "From: " + sender + "\n";
}

// A name no other delivery can take: the process id tells apart deliveries
// running at once, the time (zero-padded, so names sort in delivery order)
// tells apart a process id reused later, and the temporary file's tag covers
// a clock that steps back.
std::string record_name(const PendingFile& file) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%020lld-%lu-", static_cast<long long>(nanoseconds),
                process_id());
  return prefix + file.unique_tag() + ".msg";
}

}  // namespace

int deliver(const Home& home, const std::string& target, const std::string& sender) {
  if (!listener_online(home, target)) {
    say("NO_PERCH:" + target);
    return kExitFailure;
  }
  const std::string message = read_standard_input();

  // The record is written in tmp/ and renamed into inbox/, which therefore
  // only ever holds complete records. Both may be missing if the state was
  // made by hand, so they are made here rather than assumed.
  ensure_directory(home.scratch(target));
  ensure_directory(home.inbox(target));
  PendingFile record(home.scratch(target), "incoming");
  record.write(record_header(sender));
  record.write(message);
  record.commit(home.inbox(target) / record_name(record));

  say("SENT:" + target);
  return kExitOk;
}

}  // namespace kiv
