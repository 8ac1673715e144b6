// The rider's controls turned into the bike's input flags, for the two control schemes:
// tilt (lean by the accelerometer, throttle and brake by the screen half touched) and
// buttons (four on-screen buttons plus two game-controller buttons). Pure functions over
// plain readings, so the tables can be checked without a window or a device.
#pragma once

#include <span>

namespace stuntline::rider {

// Engine values of the readings the schemes look at.
inline constexpr int kTouchEnded = 3;
inline constexpr int kTouchCancelled = 4;
inline constexpr int kLandscapeLeft = 3;
inline constexpr int kLandscapeRight = 4;
// Joystick 1 buttons 1 (brake) and 2 (throttle).
inline constexpr int kJoystickBrakeKey = 351;
inline constexpr int kJoystickThrottleKey = 352;
// |accelerometer x| beyond this leans the bike.
inline constexpr float kTiltThreshold = 0.25f;

struct InputFlags {
  bool accelerate = false;
  bool brake = false;
  bool left = false;         // lean back, nose up
  bool right = false;        // lean forward, nose down
  bool leftORright = false;  // some lean is active
  float inputXValue = 0;     // lean amount: negative left, positive right
  float inputYValue = 0;     // button scheme: +1 throttle, -1 brake, 0 neither
};

struct TouchReading {
  int phase = 0;  // engine touch phase
  float x = 0;    // screen pixels from the left
};

struct TiltReading {
  bool usingAccelerometer = false;
  int orientation = kLandscapeLeft;
  float accelerationX = 0;
  int screenWidth = 0;
  std::span<const TouchReading> touches;
};

struct ButtonReading {
  bool bLeft = false, bRight = false, bAccelrate = false, bBrake = false;
  bool joystickThrottle = false;  // key 352 held
  bool joystickBrake = false;     // key 351 held
};

// A bike that takes no rider input: every flag cleared, the two axes kept.
void clearRiderInput(InputFlags& flags);
// Tilt scheme. inputXValue keeps its last value while the phone is held level.
void readTiltScheme(InputFlags& flags, const TiltReading& reading);
// Button scheme: every flag recomputed from the buttons.
void readButtonScheme(InputFlags& flags, const ButtonReading& reading);

}  // namespace stuntline::rider
