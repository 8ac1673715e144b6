// The input tables of both control schemes: tilt thresholds and orientations, the screen
// halves with a touch on the middle pixel, lifted touches, and the button scheme's
// both-held cases with the controller buttons.
#include <gtest/gtest.h>

#include <vector>

#include "bike/RiderInput.hpp"

namespace stuntline::rider {
namespace {

// An orientation that is neither landscape constant, so the tilt table expects no lean from it
// even at -0.9.
constexpr int kPortrait = 1;
// The touch phases that count as a live finger. The lifted ones, kTouchEnded and kTouchCancelled,
// must be skipped.
constexpr int kBegan = 0, kMoved = 1, kStationary = 2;

// One frame's tilt reading and the flags it must give. `what` is printed when a row fails.
struct TiltCase {
  const char* what;
  bool usingAccelerometer;
  int orientation;
  float a;
  bool left, right;
  float inputX;  // expected lean amount (kept at 0.7 when no lean)
};

// The thresholds are strict: -0.25 and 0.25 themselves give no lean, while -0.26 and 0.26 do. Past
// them the lean amount is the raw reading, sign included, in either landscape orientation.
TEST(TiltScheme, LeanFollowsTheThresholdsInBothLandscapeOrientations) {
  const TiltCase cases[] = {
      {"just past -0.25", true, kLandscapeLeft, -0.26f, true, false, -0.26f},
      {"on -0.25", true, kLandscapeLeft, -0.25f, false, false, 0.7f},
      {"level", true, kLandscapeRight, 0.0f, false, false, 0.7f},
      {"on +0.25", true, kLandscapeRight, 0.25f, false, false, 0.7f},
      {"just past +0.25", true, kLandscapeRight, 0.26f, false, true, 0.26f},
      {"landscape-right keeps the sign", true, kLandscapeRight, -0.9f, true, false, -0.9f},
      {"portrait gives no lean", true, kPortrait, -0.9f, false, false, 0.7f},
      {"accelerometer off", false, kLandscapeLeft, 0.9f, false, false, 0.7f},
  };
  for (const auto& c : cases) {
    InputFlags f;
    f.inputXValue = 0.7f;  // the last lean, kept while no lean is read
    // Both start true and the touch list is empty, so they can only end false if readTiltScheme
    // clears them before it looks at touches.
    f.accelerate = f.brake = true;
    readTiltScheme(f, {c.usingAccelerometer, c.orientation, c.a, 1920, {}});
    EXPECT_EQ(f.left, c.left) << c.what;
    EXPECT_EQ(f.right, c.right) << c.what;
    EXPECT_EQ(f.leftORright, c.left || c.right) << c.what;
    // In a row without lean this is still 0.7 while left and right are false, so the value alone
    // does not tell whether the rider leans now.
    EXPECT_FLOAT_EQ(f.inputXValue, c.inputX) << c.what;
    EXPECT_FALSE(f.accelerate) << c.what << ": flags start cleared every frame";
    EXPECT_FALSE(f.brake) << c.what;
  }
}

// The middle is the width halved in whole pixels: 1921 gives 960, so x = 960 does neither and 961
// is already throttle. Each finger is judged by itself, which is why one on each side sets both
// flags.
TEST(TiltScheme, ScreenHalvesGiveThrottleAndBrakeAndTheMiddlePixelNeither) {
  struct Case {
    const char* what;
    int width;
    std::vector<TouchReading> touches;
    bool accelerate, brake;
  };
  const Case cases[] = {
      {"right half", 1920, {{kBegan, 1500}}, true, false},
      {"left half", 1920, {{kStationary, 10}}, false, true},
      {"middle pixel", 1920, {{kMoved, 960}}, false, false},
      {"odd width rounds the middle down", 1921, {{kBegan, 960}}, false, false},
      {"odd width, one right of it", 1921, {{kBegan, 961}}, true, false},
      {"one finger each side", 1920, {{kBegan, 100}, {kMoved, 1800}}, true, true},
      {"ended touch skipped", 1920, {{kTouchEnded, 1800}}, false, false},
      {"cancelled touch skipped", 1920, {{kTouchCancelled, 100}}, false, false},
      {"a lifted finger does not hide the live one", 1920, {{kTouchEnded, 100}, {kMoved, 1800}}, true, false},
      {"no touches", 1920, {}, false, false},
  };
  for (const auto& c : cases) {
    InputFlags f;
    // A level reading keeps the lean out, so only the touches can set a flag.
    readTiltScheme(f, {true, kLandscapeLeft, 0.0f, c.width, c.touches});
    EXPECT_EQ(f.accelerate, c.accelerate) << c.what;
    EXPECT_EQ(f.brake, c.brake) << c.what;
  }
}

// One call handles both inputs: -0.5 is past -0.25 and leans left, and 1700 is right of the middle
// at 960, giving throttle.
TEST(TiltScheme, LeanAndTouchTogether) {
  InputFlags f;
  const std::vector<TouchReading> touch{{kBegan, 1700}};
  readTiltScheme(f, {true, kLandscapeLeft, -0.5f, 1920, touch});
  EXPECT_TRUE(f.left);
  EXPECT_TRUE(f.leftORright);
  EXPECT_TRUE(f.accelerate);
  EXPECT_FLOAT_EQ(f.inputXValue, -0.5f);
}

// The on-screen buttons drive the axes as well as the flags; the controller buttons set flags
// only. With both pedals held, y is -1 and accelerate stays false, yet joystickThrottle still
// turns accelerate on beside the brake.
TEST(ButtonScheme, TableOfButtonsAndControllerKeys) {
  struct Case {
    // Members a row does not name keep their defaults, and the first row relies on those meaning
    // nothing is held. Named members must follow their declaration order.
    ButtonReading in;
    float x, y;
    bool left, right, accelerate, brake;
  };
  const Case cases[] = {
      {{}, 0, 0, false, false, false, false},
      {{.bLeft = true}, -1, 0, true, false, false, false},
      {{.bRight = true}, 1, 0, false, true, false, false},
      {{.bLeft = true, .bRight = true}, 1, 0, false, true, false, false},  // both: lean right
      {{.bAccelrate = true}, 0, 1, false, false, true, false},
      {{.bBrake = true}, 0, -1, false, false, false, true},
      {{.bAccelrate = true, .bBrake = true}, 0, -1, false, false, false, true},  // both: brake only
      {{.bAccelrate = true, .bBrake = true, .joystickThrottle = true}, 0, -1, false, false, true, true},
      {{.joystickThrottle = true}, 0, 0, false, false, true, false},
      {{.joystickBrake = true}, 0, 0, false, false, false, true},
      {{.bLeft = true, .bAccelrate = true}, -1, 1, true, false, true, false},
  };
  // Rows have no name here, so a failure gives the index, counted from 0.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    InputFlags f;
    // No row expects 5 on either axis, so a value left over from before the call shows up as a
    // failure.
    f.inputXValue = 5;  // stale values are recomputed
    f.inputYValue = 5;
    readButtonScheme(f, c.in);
    EXPECT_FLOAT_EQ(f.inputXValue, c.x) << "case " << i;
    EXPECT_FLOAT_EQ(f.inputYValue, c.y) << "case " << i;
    EXPECT_EQ(f.left, c.left) << "case " << i;
    EXPECT_EQ(f.right, c.right) << "case " << i;
    EXPECT_EQ(f.leftORright, c.left || c.right) << "case " << i;
    EXPECT_EQ(f.accelerate, c.accelerate) << "case " << i;
    EXPECT_EQ(f.brake, c.brake) << "case " << i;
  }
}

// Unlike a button read with nothing held, which sets both axes to 0, clearing leaves the last lean
// and throttle values in place.
TEST(NoRiderInput, ClearsTheFlagsAndKeepsTheAxes) {
  InputFlags f{true, true, true, true, true, -0.6f, 1};
  clearRiderInput(f);
  // The flags are joined with or, so a single one left set fails the check.
  EXPECT_FALSE(f.accelerate || f.brake || f.left || f.right || f.leftORright);
  EXPECT_FLOAT_EQ(f.inputXValue, -0.6f);
  EXPECT_FLOAT_EQ(f.inputYValue, 1);
}

}  // namespace
}  // namespace stuntline::rider
