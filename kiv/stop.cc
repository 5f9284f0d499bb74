#include <vector>

#include "kiv/commands.h"
#include "kiv/errors.h"
#include "kiv/file_ops.h"
#include "kiv/listeners.h"
#include "kiv/output.h"
#include "kiv/session_record.h"

namespace kiv {

int stop(const Home& home, const std::string& id) {
  // Removing the marker of a listener that does not exist finds nothing to
  // remove, so stopping an unknown id creates nothing.
  remove_file_if_present(home.ready_marker(id));
  say("STOPPED:" + id);
  return kExitOk;
}

int stop_all(const Home& home) {
  std::vector<std::string> online;
  for (const auto& listener : find_listeners(home)) {
    if (listener.online) online.push_back(listener.id);
  }
  // With nothing to stop, an earlier record is left alone: a second
  // `stop --all` must not make the first one's listeners unresumable.
  if (online.empty()) return kExitOk;

  // Recorded before stopping, so a failure part way leaves a record naming
  // at most some listeners still online, which resuming handles, rather
  // than stopped listeners nobody remembers.
  save_stopped_session(home, online);
  for (const auto& id : online) {
    remove_file_if_present(home.ready_marker(id));
    say("STOPPED:" + id);
  }
  return kExitOk;
}

}  // namespace kiv
