#include "harness/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace harness {
namespace {

std::vector<std::string> order_for(std::uint64_t seed, std::size_t count) {
  static const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
  std::vector<Case> cases;
  for (std::size_t i = 0; i < count; ++i)
    cases.push_back({names[i], [] {}});
  shuffle_cases(cases, seed);
  std::vector<std::string> order;
  for (const Case& c : cases)
    order.emplace_back(c.name);
  return order;
}

TEST(ShuffleCases, SameSeedSameOrderAndEveryCaseOnce) {
  for (std::uint64_t seed : {0ull, 1ull, 42ull, 18446744073709551615ull}) {
    std::vector<std::string> order = order_for(seed, 9);
    EXPECT_EQ(order, order_for(seed, 9));
    std::vector<std::string> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i"}));
  }
}

// The order is fixed by the seed alone, on every platform and standard
// library: a seed printed by one build must replay in another.
TEST(ShuffleCases, OrderIsPinnedBySeed) {
  // Worked out apart from this code, from SplitMix64's published steps.
  EXPECT_EQ(order_for(42, 9),
            (std::vector<std::string>{"h", "e", "i", "c", "f", "g", "a", "d", "b"}));
  std::vector<std::vector<std::string>> orders;
  for (std::uint64_t seed = 0; seed < 20; ++seed)
    orders.push_back(order_for(seed, 9));
  std::sort(orders.begin(), orders.end());
  // Twenty seeds over 9! orders: a fixed or weak shuffle shows as repeats.
  EXPECT_EQ(std::unique(orders.begin(), orders.end()), orders.end());
}

}  // namespace
}  // namespace harness
