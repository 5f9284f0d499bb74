#include "kiv/commands.h"
#include "kiv/errors.h"
#include "kiv/file_ops.h"
#include "kiv/output.h"
#include "kiv/pending_file.h"

namespace kiv {

int setup(const Home& home, const std::string& id) {
  // Existing state is kept as it is: setting up again only brings the
  // listener back online, its inbox untouched.
  ensure_directory(home.inbox(id));
  ensure_directory(home.scratch(id));
  write_file_atomically(home.ready_marker(id), id + "\n");
  say("READY:" + id);
  return kExitOk;
}

}  // namespace kiv
