/*
 * Composes local poses with the parent's world pose on demand and turns world-space writes back
 * into local values. Setters store the local value before calling invalidate; readers go through
 * world(), whose refresh climbs to the nearest ancestor with a fresh pose. Scale is combined axis
 * by axis, so shear is not represented.
 */
#include "core/Transform.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "core/SceneObject.hpp"

namespace stuntline {

const Transform* Transform::parent() const {
  const SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::invalidate() {
  if (stale_) return;
  stale_ = true;
  for (const auto& child : owner_->children()) child->transform().invalidate();
}

void Transform::refreshWorld() const {
  if (const Transform* p = parent()) {
    const WorldPose& pw = p->world();
    // Scale, then rotate, then move: local (1,0,0) under an unrotated parent at (5,0,0) with scale
    // 2 lands at (7,0,0).
    world_.position = pw.position + pw.rotation * (pw.scale * localPosition_);
    world_.rotation = pw.rotation * localRotation_;
    world_.scale = pw.scale * localScale_;
  } else {
    world_ = {localPosition_, localRotation_, localScale_};
  }
  stale_ = false;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
  const WorldPose& w = world();
  return w.position + w.rotation * (w.scale * local);
}

void Transform::setPosition(const Vec3& world) {
  const Transform* p = parent();
  localPosition_ = p ? p->inverseTransformPoint(world) : world;
  invalidate();
}

void Transform::setRotation(const Quat& world) {
  const Transform* p = parent();
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
  invalidate();
}

void Transform::setPose(const Vec3& worldPosition, const Quat& worldRotation) {
  setPosition(worldPosition);
  setRotation(worldRotation);
}

Vec3 Transform::inverseTransformPoint(const Vec3& point) const {
  const WorldPose& w = world();
  const Vec3 scale = w.scale;
  const Vec3 local = glm::inverse(w.rotation) * (point - w.position);
  // An axis scaled to zero has no inverse, so it yields 0 instead of an infinity or NaN.
  auto safeDiv = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
  return {safeDiv(local.x, scale.x), safeDiv(local.y, scale.y), safeDiv(local.z, scale.z)};
}

glm::mat4 Transform::localToWorld() const {
  const WorldPose& w = world();
  glm::mat4 m = glm::translate(glm::mat4(1), w.position) * glm::mat4_cast(w.rotation);
  return glm::scale(m, w.scale);
}

void Transform::rotateAround(const Vec3& worldAxis, float degrees) {
  const Quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(worldAxis));
  // Multiplying on the left turns about the world axis; the position stays put, and worldAxis must
  // have a nonzero length.
  setRotation(turn * rotation());
}

}  // namespace stuntline
