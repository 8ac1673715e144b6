// The engine pitch, exhaust emitter, rear spring and landing-sound formulas.
#include <gtest/gtest.h>

#include "bike/BikeEffects.hpp"

namespace stuntline::effects {
namespace {

TEST(EnginePitch, FollowsTheWheelUnderThrottleAndSinksOtherwise) {
  const double dt = 0.025;
  // A wheel that does not turn: 1, then 2 dt less in the every-frame settle.
  EXPECT_FLOAT_EQ(settledPitch(controlledPitch(0, true, 0, 60, dt), dt), 1 - 2 * 0.025f);
  // 1 + 2 dt w^2 / speed: w = 30 gives 1 + 0.05 * 15 = 1.75.
  EXPECT_FLOAT_EQ(controlledPitch(0.5f, true, 30, 60, dt), 1.75f);
  EXPECT_FLOAT_EQ(controlledPitch(0.5f, true, -30, 60, dt), 1.75f);
  EXPECT_FLOAT_EQ(controlledPitch(0.5f, true, 60, 60, dt), kMaxPitch);
  // Off the throttle it sinks by 2 dt, never below 0.5.
  EXPECT_FLOAT_EQ(controlledPitch(1.2f, false, 60, 60, dt), 1.15f);
  EXPECT_FLOAT_EQ(controlledPitch(0.52f, false, 60, 60, dt), kMinPitch);
  // The pitch starts at 0 and the first frame raises it to 0.5.
  EXPECT_FLOAT_EQ(settledPitch(0, dt), kMinPitch);
  EXPECT_FLOAT_EQ(settledPitch(3, dt), kMaxPitch);
}

TEST(Exhaust, RunsUnlessRollingBackOrOutOfControl) {
  EXPECT_FLOAT_EQ(exhaustRate(true, 3), 50);
  EXPECT_FLOAT_EQ(exhaustRate(true, 0), 50);
  EXPECT_FLOAT_EQ(exhaustRate(true, -0.01f), 0);
  EXPECT_FLOAT_EQ(exhaustRate(false, 3), 0);
}

TEST(RearSprings, ScaleRisesLinearlyBetweenTheirLimits) {
  EXPECT_FLOAT_EQ(springScale(0.1f), 0.4f);
  EXPECT_FLOAT_EQ(springScale(0.25f), 0.4f);
  EXPECT_NEAR(springScale(0.33f), 0.7f, 1e-5f);
  EXPECT_NEAR(springScale(0.41f), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(springScale(2.0f), 1.0f);
}

TEST(TyreLanding, DueOnceInTheFirstFrameOutOfTheAir) {
  bool armed = false;
  EXPECT_FALSE(tyreLandingDue(false, armed));
  EXPECT_FALSE(tyreLandingDue(true, armed));
  EXPECT_FALSE(tyreLandingDue(true, armed));
  EXPECT_TRUE(tyreLandingDue(false, armed));
  EXPECT_FALSE(tyreLandingDue(false, armed));
}

}  // namespace
}  // namespace stuntline::effects
