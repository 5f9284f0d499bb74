#include "kiv/commands.h"
#include "kiv/errors.h"
#include "kiv/listeners.h"
#include "kiv/output.h"

namespace kiv {

int list(const Home& home, bool include_offline) {
  bool listed_any = false;
  for (const auto& listener : find_listeners(home)) {
    if (listener.online) {
      print_line(listener.id);
    } else if (include_offline) {
      print_line(listener.id + " (offline)");
    } else {
      continue;
    }
    listed_any = true;
  }
  finish_output();
  // The explanation goes to standard error so that standard output stays a
  // plain list a script can read, empty when there is nothing.
  if (!listed_any) {
    say(include_offline ? "No listeners." : "No online listeners. Pass --all to include offline.");
  }
  return kExitOk;
}

}  // namespace kiv
