// Level names, the order of the build list that the level progress counts on, and the
// page boundaries the grid's arrows turn to.
#include <gtest/gtest.h>

#include "platform/scene/SceneManager.hpp"
#include "ui/LevelGrid.hpp"

namespace stuntline {
namespace {

// A number counts only when the whole rest of the name after "Level" is decimal digits with no
// leading zero, so Level07 and Level1a give none. Level1234567890 gives none too, although
// 1234567890 fits a 32-bit int: the accepted length is shorter than overflow alone would demand.
TEST(LevelGrid, LevelNumberOfAName) {
  struct Case {
    const char* name;
    std::optional<int> number;
  };
  const Case cases[] = {{"Level1", 1},
                        {"Level12", 12},
                        {"Level", std::nullopt},
                        {"Level0", std::nullopt},
                        {"Level07", std::nullopt},
                        {"Level1a", std::nullopt},
                        {"Level-1", std::nullopt},
                        {"LvlMultiplayer1", std::nullopt},
                        {"Level1234567890", std::nullopt},
                        {"PhysicsSandbox", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(levelNumberOf(c.name), c.number) << c.name;
}

TEST(LevelGrid, BuildListKeepsLevelsAtTheirNumberPlusOneAndTestScenesAfterThem) {
  using List = std::vector<std::string>;
  struct Case {
    List list;
    List problems;
  };
  // One stray scene can yield two problems. PhysicsSandbox at index 5 holds the slot of Level4 (5
  // - 1 = 4), which pushes Level4 to 6 instead of 4 + 1 = 5.
  const Case cases[] = {
      {{"StartScene", "Main", "Level1", "Level2", "Level3", "PhysicsSandbox"}, {}},
      {{"StartScene", "Main"}, {}},
      {{"StartScene", "Main", "Level1", "Level2", "Level3", "PhysicsSandbox", "Level4"},
       {"build list: PhysicsSandbox is at build index 5, the slot of Level4; scenes that are not levels go "
        "after the last level",
        "build list: Level4 is at build index 6; the scene of level n belongs at n + 1"}},
      {{"StartScene", "Main", "Level2"},
       {"build list: Level2 is at build index 2; the scene of level n belongs at n + 1"}},
      {{"Main", "StartScene"}, {"build list: build index 0 must be StartScene"}},
  };
  // The last scene labels a failing row, so a row's list must not be empty.
  for (const auto& c : cases) EXPECT_EQ(buildListProblems(c.list), c.problems) << c.list.back();
}

TEST(LevelGrid, TheShippedBuildListIsInOrder) {
  const auto list = SceneManager::readBuildList(STUNTLINE_TEST_CONTENT_DIR);
  EXPECT_EQ(buildListProblems(list), std::vector<std::string>{});
  // StartScene and Main alone also report no problems, so the size check demands at least one
  // scene more.
  EXPECT_GE(list.size(), 3u);
}

TEST(LevelGrid, AnArrowTurnsToThePageBoundaryBesideThePosition) {
  struct Case {
    float position, step;
    int direction;
    float to;
  };
  const float third = 1.0f / 3;
  const Case cases[] = {
      {0, third, +1, third},
      {third, third, +1, 2 * third},
      {2 * third, third, +1, 1},
      {1, third, -1, 2 * third},
      {third, third, -1, 0},
      {0.5f, third, +1, 2 * third},
      {0.5f, third, -1, third},
      {0.3333f, third, +1, 2 * third},
      {1, third, +1, 4 * third},
      {0, third, -1, -third},
      {0, 1, +1, 1},
      {0.5f, 0, +1, 0.5f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(pageBeside(c.position, c.step, c.direction), c.to, 1e-5f)
        << c.position << " step " << c.step << " direction " << c.direction;
}

// The arrows go at the ends: below 0.1 and above 0.7 of the range, unless a whole page is
// still left that way (six pages lie a fifth apart, so the fifth page, at 0.8, keeps its
// arrow to the sixth); without a known page step the edges alone decide.
TEST(LevelGrid, AnArrowShowsWhileAPageIsLeftToTurnThatWay) {
  struct Case {
    float position, step;
    int direction;
    bool shown;
  };
  const float third = 1.0f / 3, fifth = 0.2f;
  const Case cases[] = {
      {0, fifth, -1, false},   {0, fifth, +1, true},       {0.2f, fifth, -1, true},
      {0.8f, fifth, +1, true}, {1, fifth, +1, false},      {0.9f, fifth, +1, false},
      {0.8f, fifth, -1, true}, {0.0999f, 0.5f, -1, false}, {0.1f, 0.5f, -1, true},
      {0.7f, 0.5f, +1, true},  {0.7001f, 0.5f, +1, false}, {2 * third, third, +1, true},
      {1, third, +1, false},   {0.05f, 0.05f, -1, true},   {0.05f, 0, -1, false},
      {0.8f, 0, +1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gridArrowShown(c.position, c.step, c.direction), c.shown)
        << c.position << " step " << c.step << " direction " << c.direction;
}

}  // namespace
}  // namespace stuntline
