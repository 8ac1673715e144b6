/*
 * Derives the target's speed from its movement since the last frame, turns it into a wanted lead
 * and distance, and eases two stored offsets towards them. The pose is the target's current
 * position plus those offsets, so the easing never makes the camera trail the target itself.
 */
#include "platform/render/SideFollow.hpp"

#include <algorithm>
#include <cmath>

#include "core/Engine.hpp"
#include "platform/render/TimelinePlayer.hpp"

namespace stuntline {
namespace {

float ease(float now, float wanted, float rate, double dt) {
  // At rate 4 and dt 0.25 the share is 1 - e^-1, about 0.63. It stays below 1 for a long frame, so
  // the value cannot overshoot.
  return now + (wanted - now) * static_cast<float>(1 - std::exp(-rate * dt));
}

}  // namespace

Vec3 SideFollow::wantedPosition(const Vec3& at, float speedX, bool inAir) const {
  // With the defaults, 6 m/s gives 6 / 12 * 2.5 = 1.25 metres of lead.
  const float lead = aheadSpeed > 0 ? std::clamp(speedX / aheadSpeed, -1.0f, 1.0f) * lookAhead : 0;
  return {at.x + lead, at.y + height, at.z - (inAir ? airDistance : distance)};
}

void SideFollow::onLateWork() {
  if (!target) return;
  if (auto cut = object().getComponent<TimelinePlayer>(); cut && cut->controlsObject()) return;
  const Vec3 at = target->transform().position();
  const double dt = engine().time().frameDelta();
  const float speedX = placed_ && dt > 0 ? static_cast<float>((at.x - last_.x) / dt) : 0;
  last_ = at;
  const Vec3 wanted = wantedPosition(at, speedX, airborne);
  if (!placed_) {
    lead_ = wanted.x - at.x;
    back_ = at.z - wanted.z;
    placed_ = true;
  } else {
    lead_ = ease(lead_, wanted.x - at.x, damping, dt);
    back_ = ease(back_, at.z - wanted.z, zoomDamping, dt);
  }
  // Square to the plane: cameras look along their +z (forward), so no turn at all.
  transform().setPose({at.x + lead_, at.y + height, at.z - back_}, kIdentityRotation);
}

}  // namespace stuntline
