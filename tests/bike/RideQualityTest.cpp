// How the bike rides on the flat start of Level1, headless, with the on-screen buttons:
// top speed and time to reach it, wheelies, in-air rotation, braking, reversing, and a
// ramp jump with its landing sound; and every garage bike, with its own handling, through
// Level1. Each case prints its figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "testing/RideLab.hpp"

namespace stuntline {
namespace {

using testing::RideLab;

// Accelerates from the start until the speed stops rising; returns the time it took.
double reachTopSpeed(RideLab& lab, float& top) {
  lab.hold(true, false);
  top = 0;
  double reached = 0;
  lab.runUntil(8.0, [&] {
    const float v = lab.speed();
    if (v > top + 0.05f) {
      top = v;
      reached = lab.engine().time().gameTime();
    }
    return false;
  });
  return reached;
}

TEST(RideQuality, ThrottleReachesTopSpeedWithin6sAndStaysUpright) {
  RideLab lab("Level1");
  const double t0 = lab.engine().time().gameTime();
  lab.hold(true, false);
  // Speed every frame for 10 s; the top speed is the highest, reached when the bike first
  // gets within 2 % of it (the last per cent creeps up over seconds).
  std::vector<std::pair<double, float>> trace;
  float worstTilt = 0;
  lab.runUntil(10.0, [&] {
    trace.emplace_back(lab.engine().time().gameTime() - t0, lab.speed());
    worstTilt = std::max(worstTilt, std::abs(lab.noseAngle()));
    return false;
  });
  float top = 0;
  for (const auto& [t, v] : trace) top = std::max(top, v);
  double reached = 0;
  for (const auto& [t, v] : trace)
    if (v >= 0.98f * top) {
      reached = t;
      break;
    }
  std::printf("[ride] top speed %.2f m/s, within 2%% of it after %.2f s; largest pitch %.1f deg\n", top,
              reached, worstTilt);
  EXPECT_GE(top, 12);
  EXPECT_LE(top, 22);
  EXPECT_LE(reached, 6.0);
  EXPECT_LT(worstTilt, 30) << "stays upright";
}

TEST(RideQuality, LeaningBackLiftsTheFrontWheelAndLettingGoBringsItDown) {
  RideLab lab("Level1");
  lab.hold(true, false);
  lab.runUntil(2.5, [] { return false; });
  lab.hold(true, false, true, false);
  const double t0 = lab.engine().time().gameTime();
  double lifted = -1;
  lab.runUntil(1.5, [&] {
    if (lab.noseAngle() > 15) {
      lifted = lab.engine().time().gameTime() - t0;
      return true;
    }
    return false;
  });
  std::printf("[ride] front wheel above 15 deg after %.2f s of leaning back\n", lifted);
  ASSERT_GE(lifted, 0) << "the front wheel did not rise above 15 deg within 1.5 s";
  lab.hold(true, false);
  float highest = lab.noseAngle();
  double down = -1;
  const double t1 = lab.engine().time().gameTime();
  lab.runUntil(4.0, [&] {
    highest = std::max(highest, lab.noseAngle());
    if (lab.noseAngle() < 5) {
      down = lab.engine().time().gameTime() - t1;
      return true;
    }
    return false;
  });
  std::printf("[ride] after letting go: highest %.1f deg, down below 5 deg after %.2f s\n", highest, down);
  EXPECT_LT(highest, 80) << "no loop-out";
  EXPECT_GE(down, 0) << "the front wheel came down";
}

TEST(RideQuality, LeaningBackInTheAirTurnsTheBodyFast) {
  RideLab lab("Level1");
  // Lift the bike clear of the ground and let it fall while leaning back.
  lab.frames(5);
  auto& b = lab.bike();
  for (const auto& part : {b.body->object().handle(), b.frontFork, b.frontWheel, b.rearFork, b.rearWheel})
    part->transform().translate({0, 8, 0});
  lab.hold(false, false, true, false);
  // A moving bike: airborne needs |v| > 1.
  float fastest = 0;
  lab.runUntil(0.9, [&] {
    fastest = std::max(fastest, std::abs(glm::degrees(lab.body().angularVelocity().z)));
    return false;
  });
  std::printf("[ride] in the air, leaning back: %.0f deg/s (airborne: %s)\n", fastest,
              b.ride.inAir ? "yes" : "no");
  EXPECT_TRUE(b.ride.inAir);
  EXPECT_GE(fastest, 180);
}

TEST(RideQuality, ASpinStartedInTheAirFadesOnceTheLeanIsLetGo) {
  RideLab lab("Level1");
  lab.frames(5);
  auto& b = lab.bike();
  for (const auto& part : {b.body->object().handle(), b.frontFork, b.frontWheel, b.rearFork, b.rearWheel})
    part->transform().translate({0, 14, 0});
  // Nose down: the turn stays clear of the nose-down correction's range (40 to 180 deg).
  lab.hold(false, false, false, true);
  lab.runUntil(0.25, [] { return false; });
  lab.release();
  lab.frames(2);
  const float start = glm::degrees(lab.body().angularVelocity().z);
  lab.runUntil(0.5, [] { return false; });
  const float later = glm::degrees(lab.body().angularVelocity().z);
  std::printf("[ride] in the air, lean let go: %.0f deg/s, 0.5 s later %.0f deg/s (airborne: %s)\n", start,
              later, b.ride.inAir ? "yes" : "no");
  ASSERT_TRUE(b.ride.inAir);
  ASSERT_LT(start, -60) << "leaning forward turns the nose down";
  // A single body with the frame's angular drag of 0.4 keeps 82% of its spin over 0.5 s.
  EXPECT_LT(later / start, 0.88f) << "the spin goes on undamped";
  EXPECT_GT(later / start, 0.6f) << "damped far more than the frame's drag";
}

TEST(RideQuality, AWheelieTakenPastVerticalDoesNotSettleOnTheBikesTail) {
  RideLab lab("Level1");
  lab.hold(true, false);
  lab.runUntil(2.0, [] { return false; });
  lab.hold(true, false, true, false);
  lab.runUntil(3.0, [&] { return lab.noseAngle() > 95 || lab.bike().crash; });
  ASSERT_TRUE(lab.noseAngle() > 95 || lab.bike().crash) << "leaning back lifts the bike past vertical";
  // Throttle only: a bike past its balance point loops out (the rider comes off) or
  // drops back on its front wheel; it must not ride on standing on its back wheel.
  lab.hold(true, false);
  double upright = 0;
  lab.runUntil(4.0, [&] {
    if (!lab.bike().crash && lab.noseAngle() > 90) upright += lab.frameSeconds();
    return false;
  });
  std::printf("[ride] wheelie past vertical: %.2f s of the next 4 s riding on above 90 deg, crash: %s\n",
              upright, lab.bike().crash ? "yes" : "no");
  EXPECT_LT(upright, 1.0) << "the bike sat on its tail and rode on";
}

TEST(RideQuality, BrakingFromTopSpeedStopsWithin3sWithoutGoingOverTheBars) {
  RideLab lab("Level1");
  float top = 0;
  reachTopSpeed(lab, top);
  lab.hold(false, true);
  const double t0 = lab.engine().time().gameTime();
  double stopped = -1;
  float highestTail = 0;
  lab.runUntil(4.0, [&] {
    highestTail = std::max(highestTail, -lab.noseAngle());
    if (lab.body().velocity().x <= 0.05f) {
      stopped = lab.engine().time().gameTime() - t0;
      return true;
    }
    return false;
  });
  std::printf("[ride] braking from %.2f m/s: stopped after %.2f s, tail up at most %.1f deg\n", top, stopped,
              highestTail);
  ASSERT_GE(stopped, 0);
  EXPECT_LE(stopped, 3.0);
  EXPECT_LT(highestTail, 45) << "over the bars";
}

TEST(RideQuality, TheBrakeAtRestRollsBackwards) {
  RideLab lab("Level1");
  lab.frames(20);
  lab.hold(false, true);
  lab.runUntil(1.0, [] { return false; });
  std::printf("[ride] brake at rest for 1 s: x velocity %.2f m/s\n", lab.body().velocity().x);
  EXPECT_LT(lab.body().velocity().x, -0.5f);
}

TEST(RideQuality, ARampJumpLeavesTheGroundAndLandsWithOneTyreSound) {
  RideLab lab("Level1");
  bool airborne = false;
  double airTime = 0;
  int soundsAtTakeOff = 0;
  lab.runUntil(20.0, [&] {
    // Under throttle alone the bike turns over in the air and the rider lands on his head.
    lab.rideKeepingLevel();
    if (lab.bike().ride.inAir && !airborne) {
      airborne = true;
      soundsAtTakeOff = lab.tyreLandings();
    }
    if (airborne) airTime += lab.frameSeconds();
    return airborne && !lab.bike().ride.inAir;
  });
  lab.frames(3);
  const int sounds = lab.tyreLandings() - soundsAtTakeOff;
  std::printf("[ride] ramp jump at x %.1f: airborne %s for %.2f s, landing sounds %d\n",
              lab.body().transform().position().x, airborne ? "yes" : "no", airTime, sounds);
  EXPECT_TRUE(airborne);
  EXPECT_FALSE(lab.bike().ride.inAir);
  EXPECT_EQ(sounds, 1);
}

// Every garage bike, with the handling of its own file, keeps the feel of the first: under
// throttle alone it reaches a top speed near the first bike's, and the steady rider (the
// throttle held, leaning to keep the bike level) takes it through Level1 to the finish.
TEST(RideQuality, EveryGarageBikeKeepsTheFeelOfTheFirstAndFinishesLevel1) {
  float firstTop = 0;
  for (int k = 0; k < 4; ++k) {
    const auto choose = [k](Game& g) { g.engine().preferences().setInt("selected", k); };
    float top = 0;
    {
      RideLab lab("Level1", 1, choose);
      reachTopSpeed(lab, top);
    }
    if (k == 0) firstTop = top;
    RideLab lab("Level1", 1, choose);
    const double t0 = lab.engine().time().gameTime();
    const auto won = [&] { return lab.engine().log().contains("level end: banked score"); };
    lab.runUntil(90.0, [&] {
      lab.rideKeepingLevel();
      return won() || lab.bike().crashed;
    });
    const double took = lab.engine().time().gameTime() - t0;
    std::printf("[ride] bike %d: top speed %.2f m/s; the steady rider %s Level1 after %.1f s\n", k, top,
                won() ? "finishes" : "does not finish", took);
    EXPECT_NEAR(top, firstTop, 0.25f * firstTop) << "bike " << k;
    EXPECT_TRUE(won()) << "bike " << k << (lab.bike().crashed ? " crashed" : "");
  }
}

}  // namespace
}  // namespace stuntline
