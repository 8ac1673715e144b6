// The shipped level set: Level1 to Level48 at build indices 2 to 49, each with two to four
// checkpoints, a hazard, and as many coins as the menu's per-level count says, so the
// coin counter and the stars match what is placed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/scene/SceneManager.hpp"
#include "testing/TrackLab.hpp"

namespace stuntline {
namespace {

using testing::TrackLab;

constexpr int kLevels = 48;
// Levels where the first bike cannot take every coin: their thresholds come from the best
// ride proven there (tools/interface/make_interface.py), under every coin and a stunt.
// Today every level's three stars are proven under the rule of every coin and a stunt.
const std::set<int> kThresholdsFromProvenRides = {};

std::vector<std::string> levelNames() {
  std::vector<std::string> names;
  for (int n = 1; n <= kLevels; ++n) names.push_back("Level" + std::to_string(n));
  return names;
}

class LevelSet : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelSet, HoldsTwoToFourCheckpointsAHazardAndTheCoinsTheMenuCounts) {
  TrackLab lab(GetParam());
  const int level = UIManager1::statics(lab.engine()).currentLevel;
  ASSERT_EQ("Level" + std::to_string(level), GetParam());
  const auto points = lab.tagged("CheckPoint");
  EXPECT_GE(points.size(), 2u);
  EXPECT_LE(points.size(), 4u) << "the progress bar holds four marks";
  EXPECT_FALSE(lab.tagged("World").empty()) << "a pit's water";
  EXPECT_EQ(lab.tagged("Finish").size(), 1u);
  const auto& menu = lab.controller();
  ASSERT_EQ(menu.coinsPerLevel.size(), static_cast<std::size_t>(kLevels));
  ASSERT_EQ(menu.minScore.size(), static_cast<std::size_t>(kLevels));
  ASSERT_EQ(menu.Levels.size(), static_cast<std::size_t>(kLevels)) << "one grid button per level";
  const int coins = static_cast<int>(lab.tagged("Coin").size());
  EXPECT_EQ(coins, menu.coinsPerLevel[static_cast<std::size_t>(level - 1)]);
  // Every coin on its own lights two stars but not the third, which takes stunts on top;
  // a finish with all but nine of the coins lights the first. Where the thresholds come
  // from a proven ride, the third asks less than every coin, but not three coins less.
  const int threshold = menu.minScore[static_cast<std::size_t>(level - 1)];
  EXPECT_GT(100 * coins, threshold + 500);
  if (kThresholdsFromProvenRides.contains(level)) {
    EXPECT_GT(100 * coins, threshold + 1000);
    EXPECT_LT(100 * (coins - 3), threshold + 1000);
  } else {
    EXPECT_LE(100 * coins, threshold + 1000);
  }
  EXPECT_GT(100 * (coins - 9), threshold);
  auto* scenes = lab.engine().service<SceneManager>();
  ASSERT_TRUE(scenes);
  EXPECT_EQ(scenes->buildIndexOf(GetParam()), level + 1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelSet, ::testing::ValuesIn(levelNames()));

}  // namespace
}  // namespace stuntline
