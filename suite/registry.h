#pragma once

#include <span>

#include "harness/case.h"

namespace suite {

// Every case, in ascending byte order of name: the order cases start in.
std::span<const harness::Case> registry();

}  // namespace suite
