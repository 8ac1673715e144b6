// The countdown's text, the finishing places, the checks on a reported finish and the
// copies' smoothing, as numbers.
#include <gtest/gtest.h>

#include "multiplayer/BikeSmoothing.hpp"
#include "multiplayer/FinishClaim.hpp"
#include "multiplayer/NetBikeSync.hpp"
#include "multiplayer/NetRaceManager.hpp"
#include "multiplayer/RiderNameTag.hpp"

namespace stuntline {
namespace {

TEST(FinishClaim, AFinishCountsNoEarlierThanTheTrackCanBeRiddenAtTheTopSpeed) {
  // A track whose finish lies 400 m from the nearest start: 10 s at 40 m/s.
  EXPECT_DOUBLE_EQ(race::shortestRide(400), 10);
  EXPECT_DOUBLE_EQ(race::shortestRide(0), 0);
  const double start = 100;
  const struct {
    bool started;
    double claimed, arrived;
    const char* refusal;  // the start of the reason; null when the finish counts
  } cases[] = {
      {false, 130, 130, "the race has not started"},
      {true, 0, 100.1, "it claims a finish -100.00 s after the start"},
      {true, 100, 100.1, "it claims a finish 0.00 s after the start, and the track takes 10.00 s"},
      {true, 109.99, 115, "it claims a finish 9.99 s after the start"},
      {true, 110, 100.5, "it came 0.50 s after the start, and the track takes 10.00 s"},
      {true, 110, 108.99, "it came 8.99 s"},
      {true, 110, 109, nullptr},  // this game's clock may run up to a second behind the rider's
      {true, 110, 110.02, nullptr},
      {true, 125.5, 125.6, nullptr},
  };
  for (const auto& c : cases) {
    race::FinishReport r;
    r.started = c.started;
    r.start = start;
    r.shortestRide = race::shortestRide(400);
    r.claimed = c.claimed;
    r.arrived = c.arrived;
    const auto why = race::tooEarly(r);
    SCOPED_TRACE(::testing::Message() << "claimed " << c.claimed << ", arrived " << c.arrived);
    if (!c.refusal) {
      EXPECT_FALSE(why) << *why;
    } else {
      ASSERT_TRUE(why);
      EXPECT_EQ(why->rfind(c.refusal, 0), 0u) << *why;
    }
  }
}

TEST(Countdown, ShowsTheRemainingSecondsTruncatedPlusOne) {
  const struct {
    double remaining;
    const char* shown;
  } cases[] = {{4.0, "5"},  {3.99, "4"}, {3.5, "4"}, {2.0, "3"},
               {1.01, "2"}, {0.2, "1"},  {0.0, "1"}, {-0.01, "1"}};
  for (const auto& c : cases) EXPECT_EQ(NetRaceManager::countdownText(c.remaining), c.shown) << c.remaining;
}

TEST(FinishingOrder, PlacesReadAsOrdinals) {
  const struct {
    int place;
    const char* text;
  } cases[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"}, {12, "12th"}, {21, "21st"}};
  for (const auto& c : cases) EXPECT_EQ(NetRaceManager::ordinal(c.place), c.text);
}

race::Pose at(float x) { return {{x, 0, 0}, kIdentityRotation}; }
race::StreamedTarget target(Vec3 p, Vec3 v = {0, 0, 0}, double updateTime = 0) {
  return {p, kIdentityRotation, v, updateTime};
}

TEST(CopySmoothing, WithinTheSnapDistanceACopyMovesFactorTimesDeltaOfTheWay) {
  // NetBikeSync1: 14.9 units away, Δ = 0.02 s: 5 × 0.02 = a tenth of the way.
  const auto pose = race::followStep(at(0), 14.9f, target({14.9f, 0, 0}), 0, 0.02f,
                                     NetBikeSync1::kSnapDistance, NetBikeSync1::kSmoothing);
  EXPECT_NEAR(pose.position.x, 1.49f, 1e-4f);
}

TEST(CopySmoothing, AtTheSnapDistanceOrBeyondACopyJumpsToTheTarget) {
  for (const float d : {15.0f, 40.0f}) {
    const Quat turned = glm::angleAxis(0.5f, Vec3(0, 0, 1));
    const auto pose = race::followStep(at(0), d, {{d, 2, 0}, turned, {10, 0, 0}, 0}, 0.1, 0.02f,
                                       NetBikeSync1::kSnapDistance, NetBikeSync1::kSmoothing);
    EXPECT_EQ(pose.position, Vec3(d, 2, 0)) << "no extrapolation when snapping";
    EXPECT_NEAR(glm::dot(pose.rotation, turned), 1.0f, 1e-6f);
  }
}

TEST(CopySmoothing, TheTargetIsPutAheadByTheReceivedVelocity) {
  // Received 0.1 s ago at the copy's own place with velocity (10, 0, 0): 1 unit along x,
  // of which NetBikeSync2 moves a tenth in a step of 0.02 s and NetBikeSync all of it.
  const auto slow = race::followStep(at(0), 0, target({0, 0, 0}, {10, 0, 0}, 1.0), 1.1, 0.02f,
                                     NetBikeSync2::kSnapDistance, NetBikeSync2::kSmoothing);
  EXPECT_NEAR(slow.position.x, 0.1f, 1e-4f);
  const auto quick = race::followStep(at(0), 0, target({0, 0, 0}, {10, 0, 0}, 1.0), 1.1, 0.02f,
                                      NetBikeSync::kSnapDistance, NetBikeSync::kSmoothing);
  EXPECT_NEAR(quick.position.x, 1.0f, 1e-4f);
}

TEST(CopySmoothing, NetBikeSyncLandsOnTheTargetAtOnceWithinTenUnits) {
  for (const float dt : {1.0f / 60, 0.02f, 0.05f}) {
    const auto pose = race::followStep(at(0), 9.9f, target({9.9f, 1, 0}), 0, dt, NetBikeSync::kSnapDistance,
                                       NetBikeSync::kSmoothing);
    EXPECT_NEAR(glm::distance(pose.position, Vec3(9.9f, 1, 0)), 0.0f, 1e-5f) << dt;
  }
}

TEST(CopySmoothing, RotationsTurnTheShortWayAndStayUnit) {
  const Quat to = glm::angleAxis(1.0f, Vec3(0, 0, 1));
  const Quat half = race::nlerp(kIdentityRotation, -to, 0.5f);  // -to is the same turn
  EXPECT_NEAR(glm::length(half), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::angle(half), 0.5f, 0.01f);
}

TEST(NameTags, AWorldPointGoesBackToTheScreenPointItIsSeenAt) {
  const CameraView view{{3, 2, -8}, glm::angleAxis(0.2f, Vec3(0, 1, 0)), 60};
  const Vec2 screen(1920, 1080);
  for (const Vec3 pixel : {Vec3(960, 540, 8), Vec3(100, 900, 5), Vec3(1800, 50, 20)}) {
    const auto back = screenPointOf(view, screen, screenToWorld(view, screen, pixel));
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, pixel.x, 0.05f);
    EXPECT_NEAR(back->y, pixel.y, 0.05f);
  }
  EXPECT_FALSE(screenPointOf(view, screen, view.position - view.rotation * Vec3(0, 0, 5))) << "behind";
}

}  // namespace
}  // namespace stuntline
