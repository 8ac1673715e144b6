// Work spread over threads for one call: every item done once whatever the thread count,
// nothing run for no items, and a throwing item's exception reaching the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "platform/render/ParallelFor.hpp"

namespace stuntline {
namespace {

TEST(ParallelFor, EveryItemIsDoneOnceWhateverTheThreads) {
  const struct {
    std::size_t count;
    unsigned threads;
  } cases[] = {{1, 4}, {3, 8}, {100, 1}, {100, 4}, {7, 0}};
  for (const auto& c : cases) {
    std::vector<std::atomic<int>> done(c.count);
    parallelFor(
        c.count, [&](std::size_t i) { ++done[i]; }, c.threads);
    for (std::size_t i = 0; i < c.count; ++i)
      EXPECT_EQ(done[i], 1) << "item " << i << " of " << c.count << " on " << c.threads;
  }
}

TEST(ParallelFor, NoItemsRunNothing) {
  bool ran = false;
  parallelFor(0, [&](std::size_t) { ran = true; });
  EXPECT_FALSE(ran);
}

TEST(ParallelFor, AThrowingItemReachesTheCaller) {
  EXPECT_THROW(parallelFor(
                   50,
                   [](std::size_t i) {
                     if (i == 3) throw std::runtime_error("item 3");
                   },
                   4),
               std::runtime_error);
}

}  // namespace
}  // namespace stuntline
