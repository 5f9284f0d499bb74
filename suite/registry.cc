#include "suite/registry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "suite/cases.h"
#include "support/contract.h"
#include "support/reproduction.h"

namespace suite {
namespace {

// A case, and the runs of its contract, which a person reproducing it makes
// by hand.
struct Entry {
  std::string_view name;
  void (*run)();
  std::span<const contract::Run> runs;
};

constexpr Entry kEntries[] = {
    {"golden_cleanup_session_empty", golden_cleanup_session_empty,
     contract::cleanup_session_empty::kRuns},
    {"golden_deliver", golden_deliver, contract::deliver::kRuns},
    {"golden_deliver_no_target", golden_deliver_no_target, contract::deliver_no_target::kRuns},
    {"golden_list_empty", golden_list_empty, contract::list_empty::kRuns},
    {"golden_session_resume_empty", golden_session_resume_empty,
     contract::session_resume_empty::kRuns},
    {"golden_setup", golden_setup, contract::setup::kRuns},
    {"golden_stop_all", golden_stop_all, contract::stop_all::kRuns},
    {"golden_stop_nonexistent", golden_stop_nonexistent, contract::stop_nonexistent::kRuns},
    {"golden_unknown_cmd", golden_unknown_cmd, contract::unknown_cmd::kRuns},
};

// The harness starts cases in the registry's order, and a name is the one
// way to select a case, so the order is strict: no name twice. A string
// view compares its characters as unsigned bytes.
static_assert(std::ranges::adjacent_find(kEntries, std::ranges::greater_equal{}, &Entry::name) ==
                  std::ranges::end(kEntries),
              "the registry's names must stand in ascending byte order");

template <std::size_t... I>
std::array<harness::Case, sizeof...(I)> cases_of(std::index_sequence<I...>) {
  return {harness::Case{kEntries[I].name, kEntries[I].run,
                        [] { return support::reproduction_block(kEntries[I].runs); }}...};
}

const auto kCases = cases_of(std::make_index_sequence<std::size(kEntries)>());

}  // namespace

std::span<const harness::Case> registry() {
  return kCases;
}

std::span<const contract::Run> contract_runs(std::string_view name) {
  const auto* entry = std::ranges::find(kEntries, name, &Entry::name);
  if (entry == std::ranges::end(kEntries))
    throw std::out_of_range("no case is named " + std::string(name));
  return entry->runs;
}

}  // namespace suite
