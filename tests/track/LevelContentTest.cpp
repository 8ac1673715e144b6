// The shipped levels hold what a run needs, and a good rider (throttle, keeping the bike
// level) rides each one to its finish without a crash, passing every checkpoint, setting
// off every moving obstacle, collecting coins enough for three stars, and sees the win
// page light them.
#include <gtest/gtest.h>

#include <cstdio>

#include "testing/TrackLab.hpp"
#include "platform/physics/Colliders.hpp"
#include "platform/render/Animation.hpp"
#include "platform/render/TimelinePlayer.hpp"
#include "platform/ui/Slider.hpp"
#include "track/CheckPointManager.hpp"
#include "track/GameManager.hpp"
#include "track/ObstacleAnimations.hpp"
#include "ui/CMScript.hpp"

namespace stuntline {
namespace {

using testing::TrackLab;

template <class C>
std::vector<Handle<C>> everywhere(TrackLab& lab) {
  std::vector<Handle<C>> out;
  for (const auto& root : lab.engine().roots())
    for (const auto& c : root->getComponentsInChildren<C>(true)) out.push_back(c);
  return out;
}

class ShippedLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedLevel, HoldsCheckpointsCoinsHazardsMovingObstaclesAndTheEndCutScene) {
  TrackLab lab(GetParam());
  const auto points = lab.tagged("CheckPoint");
  EXPECT_GE(points.size(), 2u);
  for (const auto& p : points) {
    const auto& manager = TrackLab::on<CheckPointManager>(*p);
    ASSERT_TRUE(manager.fuelStationStand) << p->path();
    EXPECT_TRUE(manager.fuelStationStand->getComponent<LegacyAnimation>()) << p->path();
  }
  // The progress bar shows each checkpoint.
  const SceneObject& bar = lab.controller().trackslider[0]->object();
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(bar.child(i + 2)->activeSelf()) << i;

  const auto coins = lab.tagged("Coin");
  const int level = UIManager1::statics(lab.engine()).currentLevel;
  EXPECT_EQ(static_cast<int>(coins.size()),
            lab.controller().coinsPerLevel[static_cast<std::size_t>(level - 1)]);
  for (const auto& coin : coins) {
    const auto capsule = coin->getComponent<CapsuleCollider>();
    EXPECT_TRUE(capsule && capsule->isTrigger()) << coin->path();
  }
  const auto hazards = lab.tagged("World");
  ASSERT_FALSE(hazards.empty());
  for (const auto& h : hazards) EXPECT_TRUE(h->getComponent<Collider>()->isTrigger()) << h->path();

  EXPECT_FALSE(everywhere<RampDownAnimatorControl>(lab).empty() && everywhere<ContainerRotateUp>(lab).empty())
      << "a ramp that drops or a gate that lifts";
  EXPECT_FALSE(everywhere<ContainerAnimation>(lab).empty() &&
               everywhere<ContainerRotateAnimationControl>(lab).empty())
      << "a container that sinks or turns";

  SceneObject& camera = *lab.engine().findByTag("MainCamera");
  ASSERT_TRUE(camera.getComponent<CMScript>());
  const auto flight = camera.getComponent<TimelinePlayer>();
  ASSERT_TRUE(flight);
  EXPECT_GE(flight->duration(), 4);
  EXPECT_LE(flight->duration(), 7) << "over before the win page opens";
  EXPECT_TRUE(lab.tagged("Finish").front()->getComponent<FinishLine>());
}

TEST_P(ShippedLevel, AGoodRiderFinishesIt) {
  TrackLab lab(GetParam());
  lab.menu().passCallsOn = true;
  const double ridden = lab.ride().runUntil(90.0, [&] {
    if (lab.bike().isControllable) lab.ride().rideKeepingLevel();
    return lab.bike().crash || lab.menu().completions > 0;
  });
  const int score = BikeController::score(lab.engine());
  const int coins = BikeController::coinsCollected(lab.engine());
  std::printf("[level] %s: finished in %.1f s with %d of %zu coins, score %d\n", GetParam(), ridden, coins,
              lab.tagged("Coin").size() + static_cast<std::size_t>(coins), score);
  ASSERT_FALSE(lab.bike().crash) << "crashed at x " << lab.bike().body->transform().position().x;
  ASSERT_EQ(lab.menu().completions, 1);

  for (const auto& p : lab.tagged("CheckPoint"))
    EXPECT_EQ(TrackLab::on<CheckPointManager>(*p).count, 1) << p->path() << " played its stand";
  for (const auto& ramp : everywhere<RampDownAnimatorControl>(lab))
    EXPECT_GT(ramp->count, 0) << "ramp dropped";
  for (const auto& animator : lab.object("Track").getComponentsInChildren<Animator>(true))
    for (const auto& parameter : animator->parameters)
      EXPECT_TRUE(animator->getBool(parameter)) << animator->object().path() << " " << parameter;

  const int level = UIManager1::statics(lab.engine()).currentLevel;
  const int threshold = lab.controller().minScore[static_cast<std::size_t>(level - 1)];
  EXPECT_GT(score, threshold + 1000) << "three stars are within reach";

  // The win page 7 s after the finish, and the count-up, 20 a frame.
  lab.ride().runUntil(8.5 + score / 20 * lab.ride().frameSeconds(), [] { return false; });
  ASSERT_TRUE(lab.controller().levelCompletePanel->activeSelf());
  for (const char* star : {"Star1", "Star2", "Star3"})
    EXPECT_TRUE(lab.engine().findByName(star)) << star << " lit";
  EXPECT_FALSE(lab.controller().gameOverPanel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Values("Level1", "Level2", "Level3"));

}  // namespace
}  // namespace stuntline
