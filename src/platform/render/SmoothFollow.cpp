/*
 * Computes a spot behind and above the target each late update, moves part of the way there and
 * then turns to face the target. The turn is taken from the new position, so the view is exact
 * even while the position still lags.
 */
#include "platform/render/SmoothFollow.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "core/Engine.hpp"
#include "platform/render/TimelinePlayer.hpp"

namespace stuntline {

Vec3 SmoothFollow::wantedPosition() const {
  const Transform& t = target->transform();
  Vec3 facing = t.forward();
  facing.y = 0;
  // A target facing straight up or down has no horizontal direction to normalize, so +z stands in.
  if (glm::length(facing) < 1e-5f) facing = Vec3(0, 0, 1);
  return t.position() - glm::normalize(facing) * distance + Vec3(0, height, 0);
}

void SmoothFollow::onLateWork() {
  if (!target) return;
  if (auto cut = object().getComponent<TimelinePlayer>(); cut && cut->controlsObject()) return;
  const Vec3 wanted = wantedPosition();
  const double dt = engine().time().frameDelta();
  const float share = placed_ ? static_cast<float>(1 - std::exp(-damping * dt)) : 1.0f;
  placed_ = true;
  const Vec3 now = transform().position();
  const Vec3 next = now + (wanted - now) * share;
  const Vec3 look = target->transform().position() - next;
  // At the target's own position there is no direction to look in, so the old rotation stays.
  if (glm::length(look) < 1e-5f) {
    transform().setPosition(next);
    return;
  }
  // Cameras look along their +z (forward).
  transform().setPose(next, glm::quatLookAtLH(glm::normalize(look), Vec3(0, 1, 0)));
}

}  // namespace stuntline
