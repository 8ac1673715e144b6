// The arithmetic of the win page's count-up: the counted score climbs 20 a frame tick and
// stops exactly on the run's score; stars light as the count passes the level's threshold
// m, m + 500 and m + 1000 (each strictly). Worked in 64 bits, so no score or threshold
// near the int range wraps.
#pragma once

#include <algorithm>
#include <cstdint>

namespace stuntline::scorecount {

inline constexpr int kStep = 20;
inline constexpr int kStarSpacing = 500;

// The count after one more step towards `score`, never past it.
constexpr int next(int counted, int score) {
  return static_cast<int>(std::min<std::int64_t>(std::int64_t{counted} + kStep, score));
}

// How many stars are lit at `counted` for the level's threshold `minScore` (0 to 3).
constexpr int starsLit(int counted, int minScore) {
  int lit = 0;
  for (int k = 0; k < 3; ++k)
    if (std::int64_t{counted} > std::int64_t{minScore} + std::int64_t{kStarSpacing} * k) lit = k + 1;
  return lit;
}

}  // namespace stuntline::scorecount
