// Remote calls and bike states with the wrong count, types or values are dropped with one
// log line before they touch a bar, the countdown or a bike.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RaceLab.hpp"
#include "multiplayer/NetBikeSync.hpp"
#include "platform/net/NetworkIdentity.hpp"

namespace stuntline {
namespace {

using testing::RaceLab;

// Every row gets a newly loaded track and sends one call that must leave the race as it was. The
// rows fail in different ways: a wrong count, a wrong type such as a float where StartCountdown
// wants a double, a value of the right type but out of range such as 1e12, and a well-formed
// ConfirmLoad that comes a second time.
TEST(RaceRemoteCalls, BadArgumentsAreDroppedWithOneLogLine) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Names the object whose network identity carries the call: the race manager, the rider's
  // trigger, the bike's body or the level.
  enum Through { Race, Rider, Coins, Level };
  const struct {
    Through through;
    const char* call;
    std::vector<net::NetValue> args;
  } cases[] = {
      {Race, "StartCountdown", {}},
      {Race, "StartCountdown", {1.5f}},
      {Race, "StartCountdown", {inf}},
      {Race, "StartCountdown", {1e12}},
      {Race, "ConfirmLoad", {1}},
      {Race, "ConfirmLoad", {}},  // this player's load counted already
      {Race, "bodyTriggerTrack", {true}},
      {Rider, "startTrack", {nan}},
      {Rider, "startTrack", {-5.0f}},
      {Rider, "trackLength", {10.0f}},
      {Rider, "trackLength", {10.0f, std::string("far")}},
      {Rider, "trackLength", {1e30f, 1.0f}},
      {Rider, "PlayerDeath", {1}},
      {Rider, "finishTime", {std::string("now")}},
      {Coins, "PlayerDeath", {0.5f}},
      {Level, "bodyTriggerTrack", {2}},
  };
  for (const auto& c : cases) {
    RaceLab lab;
    lab.loadTrack();
    SceneObject* on = c.through == Race    ? &lab.race().object()
                      : c.through == Rider ? &lab.rider().object()
                      : c.through == Coins ? &lab.bike().body->object()
                                           : &lab.level().object();
    // Booting and loading may write log lines of their own, so the count is taken just before the
    // call.
    const std::size_t lines = lab.engine().log().lines().size();
    const RaceState state = lab.race().state;
    on->getComponent<net::NetworkIdentity>()->remoteCall(c.call, c.args);
    const auto& log = lab.engine().log().lines();
    // Has to stop the row on failure, because the next check reads the last line and takes it for
    // the one this call wrote.
    ASSERT_EQ(log.size(), lines + 1) << c.call;
    EXPECT_NE(log.back().find(std::string("race: dropped the remote call '") + c.call + "'"),
              std::string::npos)
        << log.back();
    // No frame has run since the state was noted, so the countdown can't have moved on by itself
    // and a difference could only come from the call.
    EXPECT_EQ(lab.race().state, state) << c.call;
    EXPECT_EQ(lab.race().loadedPlayers, 1) << c.call;
    EXPECT_FALSE(lab.bike().characterRagdoll->activeSelf()) << c.call;
  }
}

// A bike state as its owner writes it: six inputs, position, rotation, velocity, tilt and
// the rider's distance to the finish (-1: not measured yet).
std::vector<net::NetValue> bikeState(Vec3 p, Quat q = kIdentityRotation, Vec3 v = {1, 0, 0},
                                     float tilt = 0.5f, float toFinish = 120) {
  // The order is the wire order: inputs at 0 to 5, position at 6 to 8, rotation at 9 to 12 with w
  // last, velocity at 13 to 15, tilt at 16 and the distance at 17. The values are read by place,
  // so a change here has to match NetBikeSync.
  return {true, false, false, false, false, false, p.x, p.y,  p.z,
          q.x,  q.y,   q.z,   q.w,   v.x,   v.y,   v.z, tilt, toFinish};
}

TEST(RaceStateStream, AGoodStateIsKeptWholeAndABadOneIsDroppedWithOneLogLine) {
  RaceLab lab;
  lab.loadTrack();
  auto sync = lab.bike().object().getComponent<NetBikeSync>();
  net::StateStream good(bikeState({5, 1, 0}));
  sync->onStateStream(good);
  ASSERT_TRUE(sync->hasState());
  EXPECT_EQ(sync->correctPlayerPos, Vec3(5, 1, 0));
  EXPECT_TRUE(sync->accelerate);
  EXPECT_EQ(sync->riderToFinish, 120.f);
  // A rider not measured yet leaves the last distance as it was.
  net::StateStream unmeasured(bikeState({5, 1, 0}, kIdentityRotation, {1, 0, 0}, 0.5f, -1));
  sync->onStateStream(unmeasured);
  EXPECT_EQ(sync->riderToFinish, 120.f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto wrongType = bikeState({7, 1, 0});
  // Index 6 is the x of the position, the first value after the six inputs.
  wrongType[6] = std::string("x");
  auto cut = bikeState({7, 1, 0});
  // Nine values leave the inputs and the position whole and end before the rotation, so a reader
  // that stored as it went would already have taken the new position.
  cut.resize(9);
  // Each entry spoils one thing in an otherwise good state. A distance of -5 is bad although -1 is
  // allowed, since -1 alone stands for not measured. Where the position is not the fault, x is 7
  // instead of 5, so a state taken in part would show.
  const std::vector<std::vector<net::NetValue>> bad = {
      bikeState({nan, 1, 0}),
      bikeState({1e9f, 1, 0}),
      bikeState({7, 1, 0}, Quat(0, 0, 0, 0)),
      bikeState({7, 1, 0}, kIdentityRotation, {0, -5000, 0}),
      bikeState({7, 1, 0}, kIdentityRotation, {1, 0, 0}, nan),
      bikeState({7, 1, 0}, kIdentityRotation, {1, 0, 0}, 0.5f, nan),
      bikeState({7, 1, 0}, kIdentityRotation, {1, 0, 0}, 0.5f, -5),
      bikeState({7, 1, 0}, kIdentityRotation, {1, 0, 0}, 0.5f, 1e9f),
      cut,
      wrongType,
  };
  // The same component takes the whole list in turn, so the good state from above has to outlast
  // every entry.
  for (std::size_t i = 0; i < bad.size(); ++i) {
    const std::size_t lines = lab.engine().log().lines().size();
    net::StateStream stream(bad[i]);
    sync->onStateStream(stream);
    ASSERT_EQ(lab.engine().log().lines().size(), lines + 1) << i;
    EXPECT_NE(lab.engine().log().lines().back().find("race: dropped a bike state"), std::string::npos) << i;
    // A fault in the last value must also leave the earlier ones untouched, so a state has to be
    // checked to its end before any of it is kept.
    EXPECT_EQ(sync->correctPlayerPos, Vec3(5, 1, 0)) << i;
    EXPECT_FLOAT_EQ(sync->accleX, 0.5f) << i;
    EXPECT_EQ(sync->riderToFinish, 120.f) << i;
  }
}

}  // namespace
}  // namespace stuntline
