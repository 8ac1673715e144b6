// Track plans: pieces laid end to end, gaps splitting the ground, markers on the ground,
// and faults that name the file and line.
#include <gtest/gtest.h>

#include "SceneWriter.hpp"
#include "TrackPlan.hpp"

namespace trackgen {
namespace {

TEST(TrackPlan, PiecesAreLaidEndToEndAndGapsSplitTheGround) {
  const Plan p = readPlan(
      "level LevelX  # name\n"
      "start 3\n"
      "flat 10\n"
      "ramp 4 2\n"
      "gap 6 -2\n"
      "flat 5\n"
      "coins 3 1 2\n"
      "container 2 1\n"
      "checkpoint\n"
      "slope 5 1\n"
      "finish\n",
      "x.track");
  EXPECT_EQ(p.level, "LevelX");
  EXPECT_FLOAT_EQ(p.startX, 3);
  ASSERT_EQ(p.sections.size(), 2u);
  const auto& a = p.sections[0].profile;
  EXPECT_FLOAT_EQ(a.front().x, 0);
  EXPECT_FLOAT_EQ(a[1].x, 10);
  EXPECT_FLOAT_EQ(a.back().x, 14);
  EXPECT_FLOAT_EQ(a.back().y, 2);
  // The kicker is steepest at its lip.
  EXPECT_LT(a[2].y - a[1].y, a.back().y - a[a.size() - 2].y);
  const auto& b = p.sections[1].profile;
  EXPECT_FLOAT_EQ(b.front().x, 20);
  EXPECT_NEAR(b.front().y, 0, 1e-5f);
  EXPECT_FLOAT_EQ(b.back().x, 30);
  EXPECT_FLOAT_EQ(b.back().y, 1);
  EXPECT_EQ(p.coinCount(), 3);
  EXPECT_FLOAT_EQ(p.groundAt(17), 1) << "straight across the gap";
  for (const auto& m : p.markers) {
    if (m.kind == Marker::Kind::Coin) {
      EXPECT_FLOAT_EQ(m.at.y, p.groundAt(m.at.x) + 1);
    }
  }
}

TEST(TrackPlan, FaultsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"flat 10\n", "t.track:1: a plan starts with 'level NAME'"},
      {"level L\nflat ten\nfinish\n", "t.track:2: expected a number for length, found 'ten'"},
      {"level L\nflat 10\nwiggle 3\n", "t.track:3: unknown piece 'wiggle'"},
      {"level L\nflat -1\n", "t.track:2: length must be above 0"},
      {"level L\nramp 5 -1\n", "t.track:2: a ramp rises"},
      {"level L\nflat 5\ngap 4\nfinish\n", "t.track:4: finish needs ground under it"},
      {"level L\nflat 5 6\n", "t.track:2: unexpected '6'"},
      {"level L\nflat 5\n", "t.track: a plan has one finish, found 0"},
      {"level L\nflat 5\ncoins 2.5 1 1\nfinish\n", "t.track:3: a whole number of coins"},
  };
  for (const auto& c : cases) {
    try {
      readPlan(c.text, "t.track");
      ADD_FAILURE() << "no fault for: " << c.text;
    } catch (const PlanError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(SceneWriter, TheSceneHoldsTaggedGroundMarkersAndTheBike) {
  const Plan p = readPlan("level L\nflat 10\ncoins 2 1 1\ncheckpoint\ngap 3\nflat 5\nfinish\n", "t.track");
  const auto scene = writeScene(p);
  std::map<std::string, int> tags;
  bool bike = false, camera = false;
  for (const auto& o : scene["objects"]) {
    if (o.value("template", "") == "Bike") bike = true;
    if (o.value("tag", "") == "MainCamera") camera = true;
    for (const auto& c : o.value("children", nlohmann::json::array())) ++tags[c.value("tag", "")];
  }
  EXPECT_TRUE(bike);
  EXPECT_TRUE(camera);
  EXPECT_EQ(tags["Ground"], 3) << "two sections and the pit under the gap";
  EXPECT_EQ(tags["Coin"], 2);
  EXPECT_EQ(tags["CheckPoint"], 1);
  EXPECT_EQ(tags["Finish"], 1);
}

}  // namespace
}  // namespace trackgen
