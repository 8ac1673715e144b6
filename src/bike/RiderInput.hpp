// The rider's controls turned into the bike's input flags, for the two control schemes:
// tilt (lean by the accelerometer, throttle and brake by the screen half touched) and
// buttons (four on-screen buttons plus two game-controller buttons). Pure functions over
// plain readings, so the tables can be checked without a window or a device.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "platform/input/InputSnapshot.hpp"

namespace stuntline::rider {

// The input snapshot's values the schemes look at, as the plain numbers they read.
inline constexpr int kTouchEnded = static_cast<int>(TouchPhase::Ended);
inline constexpr int kTouchCancelled = static_cast<int>(TouchPhase::Cancelled);
inline constexpr int kLandscapeLeft = static_cast<int>(ScreenOrientation::LandscapeLeft);
inline constexpr int kLandscapeRight = static_cast<int>(ScreenOrientation::LandscapeRight);
// Joystick 1 buttons 1 (brake) and 2 (throttle).
inline constexpr int kJoystickBrakeKey = keys::kJoystick1Button1;
inline constexpr int kJoystickThrottleKey = keys::kJoystick1Button2;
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
  bool operator==(const ButtonReading&) const = default;
};

// A tilt reading reduced to what the tilt scheme acts on: the lean (the accelerometer's x
// when it leans the bike at all, else 0) and which screen halves a finger holds. A ride
// records this, so a replay acts on exactly what the rider did.
struct TiltSample {
  float lean = 0;
  bool touchRight = false;  // some finger right of the middle: throttle
  bool touchLeft = false;   // some finger left of the middle: brake
  // Equal to the last bit of the lean.
  bool operator==(const TiltSample& o) const {
    return std::bit_cast<std::uint32_t>(lean) == std::bit_cast<std::uint32_t>(o.lean) &&
           touchRight == o.touchRight && touchLeft == o.touchLeft;
  }
};

// One tick's rider reading in either scheme, as a ride records it.
struct RiderSample {
  bool tilt = false;  // the tilt scheme; else the buttons
  ButtonReading buttons;
  TiltSample tiltSample;
  bool operator==(const RiderSample&) const = default;
};

// A bike that takes no rider input: every flag cleared, the two axes kept.
void clearRiderInput(InputFlags& flags);
// Tilt scheme. inputXValue keeps its last value while the phone is held level.
void readTiltScheme(InputFlags& flags, const TiltReading& reading);
TiltSample sampleTilt(const TiltReading& reading);
void readTiltScheme(InputFlags& flags, const TiltSample& sample);
// The sample's scheme over the flags.
void readRider(InputFlags& flags, const RiderSample& sample);
// Button scheme: every flag recomputed from the buttons.
void readButtonScheme(InputFlags& flags, const ButtonReading& reading);

}  // namespace stuntline::rider
