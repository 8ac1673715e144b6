/*
 * Works out a win's bonus coins and their text from the level number, the earlier win and the
 * stars held before.
 */
#include "storage/WinBonus.hpp"

#include <algorithm>

namespace stuntline {

std::string WinBonus::line() const {
  const std::string what = kind == Kind::FirstWin ? "First win" : "Star " + std::to_string(star);
  return what + " +" + std::to_string(coins);
}

namespace winbonus {

namespace {
constexpr int kStars = 3;
}

int firstWinCoins(int level) { return kFirstWinBase + level; }
int starCoins(int level) { return kStarBase + level / 2; }

std::vector<WinBonus> bonusesFor(int level, bool wonBefore, int starsBefore, int starsWon) {
  std::vector<WinBonus> out;
  if (level < 1) return out;
  if (!wonBefore) out.push_back({WinBonus::Kind::FirstWin, 0, firstWinCoins(level)});
  // Starts one past the stars already held, so 1 held and 3 won on level 4 pay stars 2 and 3 at 5
  // + 4 / 2 = 7 each. When no more stars are won than held, the loop doesn't run.
  const int from = std::clamp(starsBefore, 0, kStars) + 1;
  const int to = std::clamp(starsWon, 0, kStars);
  for (int k = from; k <= to; ++k) out.push_back({WinBonus::Kind::Star, k, starCoins(level)});
  return out;
}

int total(const std::vector<WinBonus>& bonuses) {
  int sum = 0;
  for (const auto& b : bonuses) sum += b.coins;
  return sum;
}

}  // namespace winbonus

}  // namespace stuntline
