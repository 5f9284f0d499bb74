#include <system_error>

#include "kiv/commands.h"
#include "kiv/errors.h"
#include "kiv/id.h"
#include "kiv/listeners.h"
#include "kiv/output.h"
#include "kiv/pending_file.h"
#include "kiv/session_record.h"

namespace kiv {

int session_resume(const Home& home) {
  const auto recorded = load_stopped_session(home);
  if (!recorded || recorded->empty()) {
    if (recorded) discard_stopped_session(home);
    say("No stopped session to resume.");
    return kExitOk;
  }
  for (const auto& id : *recorded) {
    // The record is a plain file anyone can edit; an entry that is not an id
    // could point outside the state directory, so it is never used as one.
    if (!is_valid_id(id)) {
      say("kiv: skipping " + in_quotes(id) + " in the stopped-session record: not an id");
      continue;
    }
    // A listener cleaned up since is not brought back from nothing.
    if (!listener_exists(home, id)) {
      say("kiv: not resuming " + in_quotes(id) + ": it no longer exists");
      continue;
    }
    write_file_atomically(home.ready_marker(id), id + "\n");
    say("READY:" + id);
  }
  discard_stopped_session(home);
  return kExitOk;
}

int cleanup_session(const Home& home) {
  bool removed_any = false;
  for (const auto& listener : find_listeners(home)) {
    if (listener.online) continue;
    std::error_code error;
    std::filesystem::remove_all(home.listener(listener.id), error);
    if (error) throw system_failure("cannot remove", home.listener(listener.id), error);
    say("REMOVED:" + listener.id);
    removed_any = true;
  }
  if (!removed_any) say("No offline listeners to clean up.");
  return kExitOk;
}

}  // namespace kiv
