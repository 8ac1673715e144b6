// The copies' smoothing (see BikeSmoothing.hpp).
#include "multiplayer/BikeSmoothing.hpp"

#include <algorithm>

namespace stuntline::race {

// q and -q are the same turn, so a negative dot product flips b. With t = 1 and an all-zero b, the
// rotation a StreamedTarget starts with, q has no length and a is kept.
Quat nlerp(const Quat& a, const Quat& b, float t) {
  const Quat to = glm::dot(a, b) < 0 ? -b : b;
  const Quat q = a * (1 - t) + to * t;
  const float n = glm::length(q);
  return n > 1e-6f ? q / n : a;
}

Pose followStep(const Pose& current, float distance, const StreamedTarget& target, double now, float dt,
                float snapDistance, float factor) {
  if (distance >= snapDistance) return {target.position, target.rotation};
  // A step of 0.02 with factor 10 covers 0.2 of the gap.
  const float share = std::clamp(dt * factor, 0.0f, 1.0f);
  const Vec3 ahead = target.position + target.velocity * static_cast<float>(now - target.updateTime);
  return {current.position + (ahead - current.position) * share,
          nlerp(current.rotation, target.rotation, share)};
}

}  // namespace stuntline::race
