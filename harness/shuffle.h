// The order --shuffle starts cases in. It depends on the seed alone, not on
// the standard library, whose std::shuffle and distributions differ between
// implementations, so that a seed printed by one build replays the same order
// in another.
#pragma once

#include <cstdint>
#include <vector>

#include "harness/runner.h"

namespace harness {

// Fisher-Yates over a SplitMix64 sequence, with each draw taken without
// modulo bias.
void shuffle_cases(std::vector<Case>& cases, std::uint64_t seed);

}  // namespace harness
