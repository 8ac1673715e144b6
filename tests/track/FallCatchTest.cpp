// The catch under a level: its box from the level's own extent, placed with the level's
// first crash, and on a shipped level the parts of a crash that fall off the track put to
// rest in it, while the bike a rider still rides is left alone wherever it goes.
#include <gtest/gtest.h>

#include "platform/physics/PhysicsWorld.hpp"
#include "testing/TrackLab.hpp"
#include "track/CheckPointManager.hpp"
#include "track/FallCatch.hpp"

namespace stuntline {
namespace {

using testing::TrackLab;

TEST(CatchVolume, LiesUnderTheLevelByItsHeightAndReachesOutByItsLength) {
  struct Case {
    const char* name;
    Bounds level;
    float top, reach;  // the catch's top, and how far it reaches out and down
  } cases[] = {
      {"a long level", {{-2, -4, -5}, {570, 16, 5}}, -24, 572},
      {"a flat level drops at least 10 m", {{0, 0, -3}, {300, 2, 3}}, -10, 300},
      {"a small level reaches at least 100 m", {{0, -1, -1}, {20, 1, 1}}, -11, 100},
      {"a wide level reaches as far as it is wide", {{0, 0, -200}, {150, 12, 200}}, -12, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bounds catchBox = fallcatch::catchVolume(c.level);
    EXPECT_FLOAT_EQ(catchBox.max.y, c.top);
    EXPECT_FLOAT_EQ(catchBox.min.y, c.top - c.reach);
    EXPECT_FLOAT_EQ(catchBox.min.x, c.level.min.x - c.reach);
    EXPECT_FLOAT_EQ(catchBox.max.x, c.level.max.x + c.reach);
    EXPECT_FLOAT_EQ(catchBox.min.z, c.level.min.z - c.reach);
    EXPECT_FLOAT_EQ(catchBox.max.z, c.level.max.z + c.reach);
  }
}

// Level1 with its catch in place; the level's lowest point measured as the catch measures it.
struct CatchLab {
  TrackLab lab{"Level1"};
  FallCatcher& catcher = TrackLab::on<FallCatcher>(lab.object("FallCatch"));
  float lowest = lab.engine().service<PhysicsWorld>()->staticBounds()->min.y;

  // Moves the part 20 m off the track's side, where nothing holds it up.
  static void offTheTrack(SceneObject& part) { part.transform().translate({0, 0, 20}); }
  bool belowTheLevel(const SceneObject& part) const { return part.transform().position().y < lowest; }
};

TEST(FallCatch, PartsOfACrashThatFallOffTheTrackArePutToRestAndTheLossStillComes) {
  CatchLab t;
  BikeController& bike = t.lab.bike();
  bike.crash = true;
  t.lab.ride().frames(2);
  ASSERT_TRUE(bike.crashed);
  SceneObject& wheel = *bike.frontWheel;
  SceneObject& ragdoll = *bike.characterRagdoll;
  CatchLab::offTheTrack(wheel);
  for (const auto& limb : ragdoll.children()) CatchLab::offTheTrack(*limb);
  t.lab.ride().runUntil(6.5, [] { return false; });

  EXPECT_FALSE(wheel.activeSelf()) << "the front wheel is put to rest";
  EXPECT_TRUE(t.belowTheLevel(wheel)) << "where it fell";
  EXPECT_GT(wheel.transform().position().y, t.lowest - 40) << "and no further";
  int limbsAtRest = 0;
  for (const auto& limb : ragdoll.children())
    if (limb->getComponent<RigidBody>() && !limb->activeSelf()) ++limbsAtRest;
  EXPECT_EQ(limbsAtRest, 11) << "every body of the ragdoll";
  EXPECT_EQ(t.catcher.restedCount(), 12);
  EXPECT_TRUE(t.lab.logged("FallCatcher: 'Bike/FrontWheel' fell below the level and was put to rest"));
  EXPECT_TRUE(bike.object().activeSelf()) << "the bike's own object stays";
  EXPECT_TRUE(t.lab.controller().gameOverPanel->activeSelf()) << "the loss is reported as ever";
}

// The bike's five bodies, moved off the track's side.
std::vector<Handle<SceneObject>> dropOffTheTrack(BikeController& bike) {
  const std::vector<Handle<SceneObject>> parts = {bike.body->object().handle(), bike.frontFork,
                                                  bike.frontWheel, bike.rearFork, bike.rearWheel};
  for (const auto& part : parts) CatchLab::offTheTrack(*part);
  return parts;
}

// A crash after the first checkpoint, the loss page, and a fresh bike there: the catch is
// in place under the level and a bike is ridden again.
BikeController& rideAgainAfterACrash(CatchLab& t) {
  TrackLab::on<CheckPointManager>(*t.lab.tagged("CheckPoint").front())
      .onTriggerEntry(TrackLab::touching(t.lab.riderBody()));
  t.lab.bike().crash = true;
  t.lab.ride().runUntil(6.5, [] { return false; });
  t.lab.controller().OnRepos();
  t.lab.ride().frames(40);
  return t.lab.bike();
}

TEST(FallCatch, NothingIsInTheWorldUnderTheLevelUntilSomethingCrashes) {
  CatchLab t;
  t.lab.ride().hold(true, false);
  t.lab.ride().frames(120);
  EXPECT_FALSE(t.lab.object("FallCatch").getComponent<Collider>()) << "a ride steps the world it always did";
  t.lab.bike().crash = true;
  t.lab.ride().frames(2);
  const auto box = t.lab.object("FallCatch").getComponent<Collider>();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isTrigger());
  EXPECT_LT(box->bounds().max.y, t.lowest - fallcatch::kLeastDrop + 1e-3f);
  EXPECT_TRUE(t.lab.logged("FallCatcher: bodies are put to rest"));
}

TEST(FallCatch, TheBikeARiderStillRidesIsNeverPutToRestOnlyOnceItHasCrashed) {
  CatchLab t;
  t.lab.menu().passCallsOn = true;
  BikeController& bike = rideAgainAfterACrash(t);
  ASSERT_FALSE(bike.crashed);
  const int restedBefore = t.catcher.restedCount();
  bike.bodyTrigger->setActive(false);  // the rider's body reports no touch: the bike stays ridden
  const auto parts = dropOffTheTrack(bike);
  t.lab.ride().runUntil(4, [] { return false; });
  ASSERT_FALSE(bike.crash);
  for (const auto& part : parts) {
    SCOPED_TRACE(part->path());
    EXPECT_TRUE(part->activeSelf());
    EXPECT_TRUE(t.belowTheLevel(*part)) << "it fell into the catch";
  }
  EXPECT_EQ(t.catcher.restedCount(), restedBefore);
  EXPECT_TRUE(t.lab.logged("of a bike still ridden fell below the level; left alone"));

  bike.crash = true;
  t.lab.ride().frames(2);
  for (const auto& part : parts) EXPECT_FALSE(part->activeSelf()) << part->path();
  EXPECT_EQ(t.catcher.restedCount(), restedBefore + 5 + 11) << "and the ragdoll the crash swapped in there";
}

TEST(FallCatch, ARiderWhoFallsIntoTheCatchCrashesAndHisBikeComesToRestThere) {
  CatchLab t;
  t.lab.menu().passCallsOn = true;
  BikeController& bike = rideAgainAfterACrash(t);
  const auto parts = dropOffTheTrack(bike);
  t.lab.ride().runUntil(10, [] { return false; });
  EXPECT_TRUE(bike.crashed) << "the rider's body touched the catch";
  EXPECT_TRUE(t.lab.controller().gameOverPanel->activeSelf()) << "the run ends with the loss page";
  for (const auto& part : parts) EXPECT_FALSE(part->activeSelf()) << part->path();
  for (const auto& limb : bike.characterRagdoll->children()) {
    if (limb->getComponent<RigidBody>()) {
      EXPECT_FALSE(limb->activeSelf()) << limb->path();
    }
  }
}

}  // namespace
}  // namespace stuntline
