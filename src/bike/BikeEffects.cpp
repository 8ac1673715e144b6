// Formulas of the bike's small effects (see BikeEffects.hpp).
#include "bike/BikeEffects.hpp"

#include <algorithm>

namespace stuntline::effects {

float controlledPitch(float pitch, bool accelerate, float wheelSpin, float speed, double dt) {
  const auto t = static_cast<float>(dt);
  // Under throttle the previous pitch is ignored: spin 30, speed 60 and dt 0.02 give 900 / 60 *
  // 0.04 + 1 = 1.6.
  const float p = accelerate ? wheelSpin * wheelSpin / speed * (2 * t) + 1 : pitch - 2 * t;
  return std::clamp(p, kMinPitch, kMaxPitch);
}

float settledPitch(float pitch, double dt) {
  return std::clamp(pitch - 2 * static_cast<float>(dt), kMinPitch, kMaxPitch);
}

float exhaustRate(bool controllable, float bodyVelocityX) {
  if (!controllable) return 0;
  return bodyVelocityX < 0 ? 0 : kExhaustRate;
}

float springScale(float distance) {
  // Distances up to 0.25 give 0.4, from 0.41 on 1; halfway, 0.33 gives 0.7.
  const float t = std::clamp((distance - 0.25f) / 0.16f, 0.0f, 1.0f);
  return 0.4f + (1 - 0.4f) * t;
}

bool tyreLandingDue(bool inAir, bool& canPlayTireSound) {
  // Air time arms the caller's flag; the first grounded call spends it, so later ones return
  // false.
  if (inAir) {
    canPlayTireSound = true;
    return false;
  }
  if (!canPlayTireSound) return false;
  canPlayTireSound = false;
  return true;
}

}  // namespace stuntline::effects
