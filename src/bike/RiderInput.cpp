// The two control schemes' tables (see RiderInput.hpp).
#include "bike/RiderInput.hpp"

namespace stuntline::rider {

// The kept inputXValue turns nothing by itself: the physics step leans only while left or right is
// set.
void clearRiderInput(InputFlags& flags) {
  flags.leftORright = false;
  flags.accelerate = false;
  flags.brake = false;
  flags.left = false;
  flags.right = false;
}

TiltSample sampleTilt(const TiltReading& reading) {
  TiltSample sample;
  const bool landscape = reading.orientation == kLandscapeLeft || reading.orientation == kLandscapeRight;
  if (reading.usingAccelerometer && landscape) sample.lean = reading.accelerationX;
  // Integer half width: a touch exactly on the middle pixel is neither throttle nor brake.
  const int half = reading.screenWidth / 2;
  for (const TouchReading& touch : reading.touches) {
    if (touch.phase == kTouchEnded || touch.phase == kTouchCancelled) continue;
    if (touch.x > static_cast<float>(half)) sample.touchRight = true;
    if (touch.x < static_cast<float>(half)) sample.touchLeft = true;
  }
  return sample;
}

void readTiltScheme(InputFlags& flags, const TiltSample& sample) {
  clearRiderInput(flags);
  // A lean of 0 (no accelerometer, or held upright) is inside the threshold.
  const float a = sample.lean;
  if (a < -kTiltThreshold) {
    flags.left = true;
    flags.inputXValue = a;
    flags.leftORright = true;
  } else if (a > kTiltThreshold) {
    flags.right = true;
    flags.inputXValue = a;
    flags.leftORright = true;
  }
  if (sample.touchRight) flags.accelerate = true;
  if (sample.touchLeft) flags.brake = true;
}

void readTiltScheme(InputFlags& flags, const TiltReading& reading) {
  readTiltScheme(flags, sampleTilt(reading));
}

void readRider(InputFlags& flags, const RiderSample& sample) {
  if (sample.tilt)
    readTiltScheme(flags, sample.tiltSample);
  else
    readButtonScheme(flags, sample.buttons);
}

void readButtonScheme(InputFlags& flags, const ButtonReading& reading) {
  // Later tests win: both lean buttons give +1, throttle and brake together give -1.
  if (reading.bLeft == reading.bRight) flags.inputXValue = 0;
  if (reading.bLeft) flags.inputXValue = -1;
  if (reading.bRight) flags.inputXValue = 1;

  if (reading.bBrake == reading.bAccelrate) flags.inputYValue = 0;
  if (reading.bAccelrate) flags.inputYValue = 1;
  if (reading.bBrake) flags.inputYValue = -1;

  // Left and right both come from the sign of one number, so they cannot be set together.
  flags.leftORright = flags.inputXValue != 0;
  flags.right = flags.inputXValue > 0;
  flags.left = flags.inputXValue < 0;
  // The joystick sets the flags without touching inputYValue, so accelerate and brake can both be
  // true here.
  flags.accelerate = flags.inputYValue > 0 || reading.joystickThrottle;
  flags.brake = flags.inputYValue < 0 || reading.joystickBrake;
}

}  // namespace stuntline::rider
