#include "harness/shuffle.h"

#include <utility>

namespace harness {

namespace {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // A value in [0, bound), bound > 0: draws falling in the incomplete last
  // span of the 64-bit range are drawn again.
  std::uint64_t below(std::uint64_t bound) {
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t value;
    do {
      value = next();
    } while (value >= limit);
    return value % bound;
  }

 private:
  std::uint64_t state_;
};

}  // namespace

void shuffle_cases(std::vector<Case>& cases, std::uint64_t seed) {
  SplitMix64 random(seed);
  for (std::size_t i = cases.size(); i > 1; --i) {
    std::swap(cases[i - 1], cases[random.below(i)]);
  }
}

}  // namespace harness
