// The coins a level win brings beside the coins picked up on the way: a bonus for the
// level's first win and one for each star the first time it is earned there. Harder
// levels pay more, so that a player who wins every level with three stars can buy every
// garage bike, and the first one after about ten levels. Each bonus is paid once: what the
// level's record held before the win says what was already paid.
#pragma once

#include <string>
#include <vector>

namespace stuntline {

struct WinBonus {
  enum class Kind { FirstWin, Star };
  Kind kind = Kind::FirstWin;
  int star = 0;  // 1 to 3 for a star bonus
  int coins = 0;
  // The win page's line: "First win +12", "Star 2 +7".
  std::string line() const;
  friend bool operator==(const WinBonus&, const WinBonus&) = default;
};

namespace winbonus {

// The first win of level n pays kFirstWinBase + n; each star earned the first time on it
// pays kStarBase + n / 2.
inline constexpr int kFirstWinBase = 10;
inline constexpr int kStarBase = 5;

int firstWinCoins(int level);
int starCoins(int level);

// The bonuses of a win of `level` that lit `starsWon`, given whether the level had been
// won before and the stars its record held. None for a level number below 1.
std::vector<WinBonus> bonusesFor(int level, bool wonBefore, int starsBefore, int starsWon);

int total(const std::vector<WinBonus>& bonuses);

}  // namespace winbonus

}  // namespace stuntline
