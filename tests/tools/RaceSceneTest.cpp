// A race plan's scene: no bike of its own, four spawn points on the ground behind the
// start, and the race's level manager ahead of its race manager, each with its identity.
#include <gtest/gtest.h>

#include "RaceScene.hpp"
#include "SceneWriter.hpp"
#include "TrackPlan.hpp"

namespace trackgen {
namespace {

// Searches the top level of the array only, so an object nested under another is not found, and
// the first of several with one name wins. The pointer leads into the caller's array, which must
// outlive it; `at` is written only on a match and otherwise keeps its old value.
const nlohmann::json* named(const nlohmann::json& objects, const std::string& name,
                            std::size_t* at = nullptr) {
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (objects[i].value("name", "") == name) {
      if (at) *at = i;
      return &objects[i];
    }
  return nullptr;
}

TEST(RaceScene, ARacePlanSpawnsFourRidersOnTheGroundBehindTheStartAndNoBikeOfItsOwn) {
  const Plan plan = readPlan("level LvlX\nrace\nstart 16\nflat 40\nslope 10 2\nfinish\nflat 10\n", "x.track");
  ASSERT_TRUE(plan.race);
  // The objects are copied out of the scene, which is gone at the end of this statement, so the
  // pointers taken below lead into this copy.
  const nlohmann::json objects = writeScene(plan)["objects"];
  EXPECT_FALSE(named(objects, "Bike"));
  EXPECT_FALSE(named(objects, "GameManager"));
  EXPECT_FALSE(named(objects, "BikeFollower")->at("components")[0].contains("bike"));
  const auto& spawns = named(objects, "Spawns")->at("children");
  ASSERT_EQ(spawns.size(), static_cast<std::size_t>(kRaceSpawnPoints));
  // Higher than any x in the plan, so the first spawn point passes the comparison and each later
  // one is held against its neighbour.
  float lastX = 1e9f;
  for (const auto& s : spawns) {
    const float x = s["position"][0], y = s["position"][1];
    EXPECT_LT(x, lastX) << "each slot further back";
    EXPECT_GE(x, 0) << "on the ground";
    EXPECT_NEAR(y, plan.groundAt(x) + 0.4f, 1e-4f);
    lastX = x;
  }
  // Positions in the array of objects, which is the order the scene lists them in.
  std::size_t level = 0, race = 0;
  const auto* manager = named(objects, "GameManager1", &level);
  const auto* racer = named(objects, "RaceManager", &race);
  ASSERT_TRUE(manager && racer);
  EXPECT_LT(level, race) << "the level manager's first frame comes first";
  EXPECT_EQ(manager->at("components")[0]["sceneIdentity"], 2);
  EXPECT_EQ(racer->at("components")[0]["sceneIdentity"], 1);
  EXPECT_EQ(manager->at("components")[1]["raceManager"], "RaceManager");
  EXPECT_EQ(racer->at("components")[1]["spawnPoints"].size(), spawns.size());
}

TEST(RaceScene, ALevelPlanKeepsItsBike) {
  const nlohmann::json objects = writeScene(readPlan("level L\nflat 40\nfinish\n", "l.track"))["objects"];
  EXPECT_TRUE(named(objects, "Bike"));
  EXPECT_FALSE(named(objects, "RaceManager"));
}

}  // namespace
}  // namespace trackgen
