#include "suite/registry.h"

#include "suite/cases.h"

namespace suite {
namespace {

const harness::Case kCases[] = {
    {"golden_cleanup_session_empty", golden_cleanup_session_empty},
    {"golden_deliver", golden_deliver},
    {"golden_deliver_no_target", golden_deliver_no_target},
    {"golden_list_empty", golden_list_empty},
    {"golden_session_resume_empty", golden_session_resume_empty},
    {"golden_setup", golden_setup},
    {"golden_stop_all", golden_stop_all},
    {"golden_stop_nonexistent", golden_stop_nonexistent},
    {"golden_unknown_cmd", golden_unknown_cmd},
};

}  // namespace

std::span<const harness::Case> registry() {
  return kCases;
}

}  // namespace suite
