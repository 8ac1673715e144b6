/*
 * Draws uniform numbers from one engine, so the order of calls shapes a seeded run.
 */
#include "core/Random.hpp"

namespace stuntline {

int Random::range(int minInclusive, int maxExclusive) {
  // An empty range leaves the engine unadvanced.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Both ends are inclusive here: range(0, 3) draws 0 to 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(engine_);
}

float Random::range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(engine_);
}

}  // namespace stuntline
