// The stunt rules without a bike: flips counted from the nose angles seen frame by frame,
// the air-time points of a jump at several physics rates, and the label texts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bike/Stunts.hpp"

namespace stuntline::stunts {
namespace {

TEST(FlipCheck, CountsTheThresholdReachedFirstAfterTheWindow) {
  using F = Flip;
  struct Case {
    const char* what;
    std::vector<float> z;  // the body's nose angle in successive frame ticks
    std::vector<Flip> want;
  } cases[] = {
      {"nose up through the window",
       {10, 90, 180, 215, 270, 330, 10},
       {F::None, F::None, F::None, F::None, F::None, F::Back, F::None}},
      {"nose down through the window",
       {350, 270, 215, 180, 90, 20},
       {F::None, F::None, F::None, F::None, F::None, F::Front}},
      {"too fast for any frame to see the window",
       {90, 180, 205, 225, 300, 330, 20},
       std::vector<Flip>(7, F::None)},
      {"up into the window, then falling back",
       {90, 180, 215, 180, 90, 25},
       {F::None, F::None, F::None, F::None, F::None, F::Front}},
      {"the window's edges arm nothing", {210, 220, 330, 10}, std::vector<Flip>(4, F::None)},
      {"the thresholds themselves count nothing", {215, 320, 30, 321}, {F::None, F::None, F::None, F::Back}},
      {"several flips in one jump, each re-armed",
       {215, 330, 90, 215, 330, 90, 180, 219, 340},
       {F::None, F::Back, F::None, F::None, F::Back, F::None, F::None, F::None, F::Back}},
      {"counted once: it disarms", {215, 330, 340, 350, 10}, {F::None, F::Back, F::None, F::None, F::None}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.z.size(), c.want.size());
    bool armed = false;
    for (std::size_t i = 0; i < c.z.size(); ++i)
      EXPECT_EQ(checkFlip(armed, c.z[i]), c.want[i]) << "frame " << i;
  }
}

TEST(FlipCheck, StaysArmedUntilAFlipIsCounted) {
  bool armed = false;
  checkFlip(armed, 215);
  for (const float z : {180.0f, 90.0f, 45.0f, 90.0f, 200.0f}) EXPECT_EQ(checkFlip(armed, z), Flip::None);
  EXPECT_TRUE(armed);
  EXPECT_EQ(checkFlip(armed, 5), Flip::Front);
  EXPECT_FALSE(armed);
}

TEST(StuntTexts, AreTheLabelsWordForWord) {
  EXPECT_EQ(flipText(Flip::Back), "Back Flip \n +200");
  EXPECT_EQ(flipText(Flip::Front), "Front Flip \n +200");
  EXPECT_EQ(airTimeText(146), "Air Time\n  146");
  EXPECT_EQ(airTimeText(0), "Air Time\n  0");
  EXPECT_EQ(scoreText(1234), "SCORE : 1234");
}

// Flies a jump of `seconds` at physics step dt; returns the points paid on landing and
// the step in which the jump first scored (0: never).
struct Flown {
  int paid = 0;
  int firstScoringStep = 0;
  std::vector<int> perStep;  // airScore's rise in each step
};
Flown fly(double seconds, double dt) {
  Flown out;
  Jump jump;
  const int steps = static_cast<int>(std::lround(seconds / dt));
  for (int i = 1; i <= steps; ++i) {
    const int before = jump.airScore;
    if (airborneStep(jump, dt) && !out.firstScoringStep) out.firstScoringStep = i;
    out.perStep.push_back(jump.airScore - before);
  }
  out.paid = land(jump);
  EXPECT_EQ(jump.AirTime, 0);
  EXPECT_EQ(jump.airScore, 0);
  return out;
}

TEST(AirTime, AJumpUnderOneSecondScoresNothing) {
  for (const double dt : {0.02, 0.01}) {
    const Flown f = fly(0.98, dt);
    EXPECT_EQ(f.firstScoringStep, 0);
    EXPECT_EQ(f.paid, 0);
  }
}

TEST(AirTime, EachStepOfTheNthSecondAddsItsShareOf2PerWholeSecond) {
  struct Case {
    double dt;
    int second, third;  // points a step adds in the jump's second and third second
  } cases[] = {{0.02, 2, 4}, {0.01, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    const Flown f = fly(2.9, c.dt);
    const int n = static_cast<int>(std::lround(1 / c.dt));  // steps a second
    ASSERT_GT(f.firstScoringStep, 0);
    EXPECT_LE(f.firstScoringStep, n + 1) << "scoring starts at 1 s";
    for (int i = 0; i < n - 1; ++i) EXPECT_EQ(f.perStep[static_cast<std::size_t>(i)], 0) << "step " << i + 1;
    EXPECT_EQ(f.perStep[static_cast<std::size_t>(n + 10)], c.second);
    EXPECT_EQ(f.perStep[static_cast<std::size_t>(2 * n + 10)], c.third);
  }
}

TEST(AirTime, AThreeSecondJumpPaysThePointsOfTheFormulaAtAnyPhysicsRate) {
  // At 50 steps a second: 50 steps of 2 in the second second and 50 of 4 in the third,
  // 300 points, give or take the step on either whole second.
  for (const double dt : {0.02, 0.01, 1.0 / 60, 1.0 / 120}) {
    SCOPED_TRACE(dt);
    EXPECT_NEAR(fly(3.0, dt).paid, 300, 6);
  }
  // And the square law: a 5 s jump pays 100 (1 + 2 + 3 + 4) = 1000.
  EXPECT_NEAR(fly(5.0, 0.01).paid, 1000, 10);
}

}  // namespace
}  // namespace stuntline::stunts
