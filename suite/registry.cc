#include "suite/registry.h"

#include "suite/cases.h"

namespace suite {
namespace {

constexpr harness::Case kCases[] = {
    {"golden_cleanup_session_empty", golden_cleanup_session_empty},
    {"golden_session_resume_empty", golden_session_resume_empty},
    {"golden_stop_all", golden_stop_all},
};

}  // namespace

std::span<const harness::Case> registry() { return kCases; }

}  // namespace suite
