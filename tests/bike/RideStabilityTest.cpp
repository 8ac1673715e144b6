// Ten minutes of random riding on each shipped level, headless: every frame the bike's
// parts stay finite, its four joints hold, and neither wheel sinks into the ground. A
// crash (the rider's body touching the ground, a fall into water) lets the bike come
// apart on purpose: that bike's ride is over, and a fresh one takes over where the last
// one rode upright, as the level manager puts a new bike at a checkpoint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "testing/RideLab.hpp"

namespace stuntline {
namespace {

using testing::RideLab;

// Minutes of riding; STUNTLINE_RIDE_MINUTES shortens it for a quick local check.
double rideSeconds() {
  const char* m = std::getenv("STUNTLINE_RIDE_MINUTES");
  return 60.0 * (m ? std::atof(m) : 10.0);
}

// A wheel is below the ground once its centre is: a hard landing may press the tyre in
// for a step or two (the deepest press is reported), but the hub never goes under.
constexpr float kSinkTolerance = RideLab::kWheelRadius;
// A joint stretched further than this has let its part go.
constexpr float kJointSlack = 0.6f;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class RideStability : public ::testing::TestWithParam<const char*> {};

TEST_P(RideStability, RandomRidingKeepsTheBikeWholeAndAboveTheGround) {
  RideLab lab(GetParam(), 7);
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> hold(0.3, 2.0);
  std::uniform_int_distribution<int> pick(0, 99);
  BikeController* bike = &lab.bike();

  Vec3 lastCentre[2] = {bike->frontWheel->transform().position(), bike->rearWheel->transform().position()};
  const Vec3 start = bike->body->transform().position();
  Vec3 lastUpright = start;
  double nextChange = 0, worstSink = 0, furthest = 0, upsideDownSince = -1, worstDrift = 0;
  int changes = 0, airborneFrames = 0, respawns = 0, crashes = 0;
  bool failed = false;
  // A new bike a little before where the last one rode upright, over the track's ground
  // (stepping back from a gap's edge, never behind the start, where the start wall
  // stands); a crashed bike's ragdoll, thrown clear of it, goes too.
  auto freshBike = [&] {
    if (SceneObject* ragdoll = bike->characterRagdoll.tryGet(); ragdoll && !ragdoll->parent())
      lab.engine().destroy(*ragdoll);
    Vec3 at{std::max(lastUpright.x - 3, start.x), lastUpright.y + 1.5f, 0};
    for (int step = 0; step < 30; ++step) {
      const auto under = lab.trackRay({at.x, at.y + 5, 0}, {0, -1, 0}, 15);
      const Collider* ground = under ? under->collider.tryGet() : nullptr;
      if (ground && ground->object().name().rfind("Ground", 0) == 0) {
        at.y = under->point.y + 1.5f;
        break;
      }
      at.x = std::max(at.x - 3, start.x);
    }
    lab.respawn(at);
    bike = &lab.bike();
    lastCentre[0] = bike->frontWheel->transform().position();
    lastCentre[1] = bike->rearWheel->transform().position();
    upsideDownSince = -1;
  };
  const double seconds = rideSeconds();
  const double elapsed = lab.runUntil(seconds, [&] {
    const double now = lab.engine().time().gameTime();
    if (now >= nextChange) {
      // Mostly throttle, with leans both ways, brakes and idle spells.
      const int p = pick(rng);
      lab.hold(p < 65, p >= 65 && p < 80, pick(rng) < 30, pick(rng) < 20);
      nextChange = now + hold(rng);
      ++changes;
    }
    if (bike->crash) {
      freshBike();
      ++crashes;
      return false;
    }
    BikeController& b = *bike;
    // A bike that lies on its back, or sits in a pit, for 2 s is replaced where it last
    // rode upright on the track, as the level manager replaces a crashed bike, and the
    // ride goes on.
    const bool upright = std::abs(lab.noseAngle()) < 60;
    const Collider* under = b.hit ? b.hit->collider.tryGet() : nullptr;
    const bool onTrack = under && under->object().name().rfind("Ground", 0) == 0;
    const bool inPit = under && under->object().name().rfind("Pit", 0) == 0;
    if (upright && b.ride.onGround && onTrack) lastUpright = b.body->transform().position();
    if (upright && !inPit) {
      upsideDownSince = -1;
    } else if (upsideDownSince < 0) {
      upsideDownSince = now;
    } else if (now - upsideDownSince > 2) {
      freshBike();
      ++respawns;
      return false;
    }
    const Handle<SceneObject> parts[] = {b.body->object().handle(), b.frontFork, b.frontWheel, b.rearFork,
                                         b.rearWheel};
    for (const auto& part : parts) {
      const Vec3 p = part->transform().position();
      if (!finite(p) || !finite(part->transform().eulerAngles())) {
        ADD_FAILURE() << part->path() << " is not finite at " << now << " s";
        failed = true;
      }
    }
    worstDrift = std::max<double>(worstDrift, lab.partDrift());
    if (!lab.jointsIntact(kJointSlack)) {
      ADD_FAILURE() << "a joint came apart at " << now << " s (a part moved " << lab.partDrift()
                    << " m off its place)";
      failed = true;
    }
    for (int w = 0; w < 2; ++w) {
      const Handle<SceneObject>& wheel = w == 0 ? b.frontWheel : b.rearWheel;
      const Vec3 centre = wheel->transform().position();
      const float clearance = lab.wheelClearance(wheel);
      worstSink = std::min<double>(worstSink, clearance);
      if (clearance < -kSinkTolerance || lab.crossesGround(lastCentre[w], centre)) {
        ADD_FAILURE() << wheel->path() << " went into the ground at " << now << " s (clearance " << clearance
                      << " m)";
        failed = true;
      }
      lastCentre[w] = centre;
    }
    if (b.ride.inAir) ++airborneFrames;
    furthest = std::max<double>(furthest, b.body->transform().position().x);
    return failed;
  });
  std::printf(
      "[stability] %s: %.0f s ridden, %d input changes, %d fresh bikes after crashes and %d after loop-outs "
      "and pits, furthest x %.1f, airborne %.0f s, deepest wheel %.3f m, largest joint stretch %.2f m\n",
      GetParam(), elapsed, changes, crashes, respawns, furthest, airborneFrames * lab.frameSeconds(),
      -worstSink, worstDrift);
  EXPECT_GE(elapsed, seconds - 0.1);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, RideStability, ::testing::Values("Level1", "Level2", "Level3"));

}  // namespace
}  // namespace stuntline
