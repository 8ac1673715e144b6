// Remote calls with the wrong count, types or values are dropped with one log line before
// they touch a bar, the countdown or a bike.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RaceLab.hpp"
#include "platform/net/NetworkIdentity.hpp"

namespace stuntline {
namespace {

using testing::RaceLab;

TEST(RaceRemoteCalls, BadArgumentsAreDroppedWithOneLogLine) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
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
    const std::size_t lines = lab.engine().log().lines().size();
    const RaceState state = lab.race().state;
    on->getComponent<net::NetworkIdentity>()->remoteCall(c.call, c.args);
    const auto& log = lab.engine().log().lines();
    ASSERT_EQ(log.size(), lines + 1) << c.call;
    EXPECT_NE(log.back().find(std::string("race: dropped the remote call '") + c.call + "'"),
              std::string::npos)
        << log.back();
    EXPECT_EQ(lab.race().state, state) << c.call;
    EXPECT_EQ(lab.race().loadedPlayers, 1) << c.call;
    EXPECT_FALSE(lab.bike().characterRagdoll->activeSelf()) << c.call;
  }
}

}  // namespace
}  // namespace stuntline
