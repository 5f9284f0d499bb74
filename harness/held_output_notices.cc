#include "harness/held_output_notices.h"

#include <new>

#include "harness/case_journal.h"
#include "harness/command_text.h"

namespace harness {

void HeldOutputNotices::output_held_open(const platform::Command& command,
                                         std::chrono::nanoseconds waited) {
  if (!journal_open()) return;
  try {
    note_output_held(command_text(command), waited);
  } catch (const std::bad_alloc&) {
    // A notice is only a courtesy; the run goes on without it.
  }
}

}  // namespace harness
