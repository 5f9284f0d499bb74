#pragma once

#include <span>
#include <string_view>

#include "harness/case.h"
#include "support/contract.h"

namespace suite {

// Every case, in ascending byte order of name: the order cases start in.
std::span<const harness::Case> registry();

// The runs of the contract of the case named `name`, in the order it makes
// them: what its reproduction block runs by hand, and what the end-to-end
// tests learn each case runs. Throws std::out_of_range for a name that is
// not a case's.
std::span<const contract::Run> contract_runs(std::string_view name);

}  // namespace suite
