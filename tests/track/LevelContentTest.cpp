// The shipped levels hold what a run needs (and those that bring them, the moving
// obstacles), and a good rider (throttle, keeping the bike
// level) rides each one to its finish without a crash, passing every checkpoint, setting
// off every moving obstacle, collecting coins enough for three stars, and sees the win
// page light them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/physics/Colliders.hpp"
#include "platform/render/Animation.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/TimelinePlayer.hpp"
#include "platform/ui/Slider.hpp"
#include "testing/TrackLab.hpp"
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
// The levels that bring in the moving obstacles (the first levels teach one thing each, and
// the one of water pits has none).
class ObstacleLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(ObstacleLevel, HoldsARampThatDropsOrAGateThatLiftsAndAContainerThatMoves) {
  TrackLab lab(GetParam());
  EXPECT_FALSE(everywhere<RampDownAnimatorControl>(lab).empty() && everywhere<ContainerRotateUp>(lab).empty())
      << "a ramp that drops or a gate that lifts";
  EXPECT_FALSE(everywhere<ContainerAnimation>(lab).empty() &&
               everywhere<ContainerRotateAnimationControl>(lab).empty())
      << "a container that sinks or turns";
}

TEST_P(ShippedLevel, HoldsCheckpointsCoinsHazardsAndTheEndCutScene) {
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
  EXPECT_GT(score, threshold) << "a finish earns a star";

  // The win page 7 s after the finish, and the count-up, 20 a frame.
  lab.ride().runUntil(8.5 + score / 20 * lab.ride().frameSeconds(), [] { return false; });
  ASSERT_TRUE(lab.controller().levelCompletePanel->activeSelf());
  EXPECT_TRUE(lab.engine().findByName("Star1")) << "the first star lit";
  EXPECT_FALSE(lab.controller().gameOverPanel->activeSelf());
}

// The eight corners of a unit cube (the "box" mesh) put through a matrix.
std::vector<Vec3> corners(const glm::mat4& m) {
  std::vector<Vec3> out;
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 c((i & 1) - 0.5f, ((i >> 1) & 1) - 0.5f, ((i >> 2) & 1) - 0.5f, 1);
    out.push_back(Vec3(m * c));
  }
  return out;
}

// What is drawn is what is solid: a box collider drawn on its own object, or by the child
// "Box" that stands for it, is drawn at the collider's centre and size.
TEST_P(ShippedLevel, EveryDrawnBoxOfAColliderIsTheCollidersBox) {
  TrackLab lab(GetParam());
  int checked = 0;
  for (const auto& box : everywhere<BoxCollider>(lab)) {
    const SceneObject& o = box->object();
    if (o.path().rfind("Bike", 0) == 0) continue;  // the bike draws its model over its colliders
    const glm::mat4 solid = o.transform().localToWorld() * glm::translate(glm::mat4(1), box->center()) *
                            glm::scale(glm::mat4(1), box->size());
    std::vector<const SceneObject*> drawers = {&o};
    for (std::size_t i = 0; i < o.childCount(); ++i)
      if (o.child(i)->name() == "Box") drawers.push_back(o.child(i).tryGet());
    for (const SceneObject* d : drawers) {
      const auto r = d->getComponent<MeshRenderer>();
      if (!r || r->meshName() != "box" || r->model()) continue;
      const auto drawn = corners(d->transform().localToWorld()), wanted = corners(solid);
      for (std::size_t k = 0; k < drawn.size(); ++k)
        EXPECT_LT(glm::distance(drawn[k], wanted[k]), 1e-3f) << d->path() << " corner " << k;
      ++checked;
    }
  }
  EXPECT_GT(checked, 5) << "the walls, pits and containers are drawn";
}

// A model's companion file under content/models (its colliders and bounds, in its frame).
nlohmann::json companion(const MeshRenderer& r) {
  std::string file = r.modelPath().path;
  file.replace(file.rfind('.'), std::string::npos, ".json");
  std::ifstream in(std::string(STUNTLINE_TEST_CONTENT_DIR) + "/" + file);
  return nlohmann::json::parse(in, nullptr, false);
}

Vec3 vec3(const nlohmann::json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

// What is drawn is what is solid, for models and scenery too: a model whose file lists a
// box collider is drawn where the level has that very collider (the finish gate on the
// finish, the checkpoint on its trigger), and whatever has no collider (models and boxes
// of the scenery) stands wholly behind the track's far edge, so it never looks like
// ground the bike could ride on.
// The scenery's rules hold in every world, whatever stands there.
class LevelOfEachWorld : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelOfEachWorld, EveryModelStandsOnItsColliderAndSceneryStaysBehindTheTrack) {
  TrackLab lab(GetParam());
  constexpr float kTrackFarEdge = 3;  // half the track's width
  std::vector<std::vector<Vec3>> solids;
  for (const auto& box : everywhere<BoxCollider>(lab))
    solids.push_back(
        corners(box->object().transform().localToWorld() * glm::translate(glm::mat4(1), box->center()) *
                glm::scale(glm::mat4(1), box->size())));
  // The same box, its corners in any order (a model may stand turned on its collider).
  auto matches = [](const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    return std::all_of(a.begin(), a.end(), [&](const Vec3& p) {
      return std::any_of(b.begin(), b.end(), [&](const Vec3& q) { return glm::distance(p, q) < 1e-3f; });
    });
  };
  int placed = 0, behind = 0;
  for (const auto& r : everywhere<MeshRenderer>(lab)) {
    const SceneObject& o = r->object();
    if (o.path().rfind("Bike", 0) == 0) continue;
    const glm::mat4 world = o.transform().localToWorld();
    if (!r->model()) {
      if (o.path().rfind("Scenery", 0) != 0) continue;
      for (const Vec3& c : corners(world)) EXPECT_GT(c.z, kTrackFarEdge) << o.path();
      ++behind;
      continue;
    }
    const nlohmann::json info = companion(*r);
    ASSERT_TRUE(info.is_object()) << o.path() << ": no companion file for " << r->modelPath().path;
    if (info["colliders"].empty()) {
      // Either sign of z: the extent reaches this far either way across.
      const Vec3 lo = vec3(info["bounds"]["min"]), hi = vec3(info["bounds"]["max"]);
      const float across = std::max(std::abs(lo.z), std::abs(hi.z));
      const glm::mat4 extent = glm::translate(glm::mat4(1), Vec3((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0)) *
                               glm::scale(glm::mat4(1), Vec3(hi.x - lo.x, hi.y - lo.y, 2 * across));
      for (const Vec3& c : corners(world * extent)) EXPECT_GT(c.z, kTrackFarEdge) << o.path();
      ++behind;
      continue;
    }
    for (const auto& c : info["colliders"]) {
      ASSERT_EQ(c["type"], "box") << o.path();
      const auto drawn = corners(world * glm::translate(glm::mat4(1), vec3(c["center"])) *
                                 glm::scale(glm::mat4(1), vec3(c["size"])));
      EXPECT_TRUE(std::any_of(solids.begin(), solids.end(), [&](const auto& s) { return matches(s, drawn); }))
          << o.path() << " draws " << r->modelPath().path << " away from any collider of its size";
      ++placed;
    }
  }
  EXPECT_GE(placed, 3) << "the finish gate and the checkpoints";
  EXPECT_GT(behind, 20) << "the meadow, hills, trees and rocks";
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Values("Level1", "Level2", "Level3", "Level10"));
INSTANTIATE_TEST_SUITE_P(Levels, ObstacleLevel, ::testing::Values("Level1", "Level2", "Level10", "Level16"));
// The first three levels and one in each of the other worlds.
INSTANTIATE_TEST_SUITE_P(Levels, LevelOfEachWorld,
                         ::testing::Values("Level1", "Level2", "Level3", "Level9", "Level17", "Level25",
                                           "Level30", "Level33", "Level41"));

}  // namespace
}  // namespace stuntline
