/*
 * Derives world-space values on demand by recursing up the owner's parents; only local values are
 * stored, so moving a parent moves its descendants with no update step. Setters convert the world
 * value into the parent's space before storing it.
 */
#include "core/Transform.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "core/SceneObject.hpp"

namespace stuntline {

const Transform* Transform::parent() const {
  const SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  // Multiplied per axis without regard to rotation, so skew from a turned child under an uneven
  // scale is not represented.
  return p ? p->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
  // Scale, then rotate, then move: (1, 0, 0) at scale 2, turned 90 degrees about y, at position
  // (5, 0, 0), gives (5, 0, -2).
  return position() + rotation() * (lossyScale() * local);
}

void Transform::setPosition(const Vec3& world) {
  const Transform* p = parent();
  localPosition_ = p ? p->inverseTransformPoint(world) : world;
}

void Transform::setRotation(const Quat& world) {
  const Transform* p = parent();
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

void Transform::setPose(const Vec3& worldPosition, const Quat& worldRotation) {
  setPosition(worldPosition);
  setRotation(worldRotation);
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  const Vec3 scale = lossyScale();
  const Vec3 local = glm::inverse(rotation()) * (world - position());
  // A flattened axis cannot be inverted, so it maps to 0 instead of infinity.
  auto safeDiv = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
  return {safeDiv(local.x, scale.x), safeDiv(local.y, scale.y), safeDiv(local.z, scale.z)};
}

glm::mat4 Transform::localToWorld() const {
  glm::mat4 m = glm::translate(glm::mat4(1), position()) * glm::mat4_cast(rotation());
  return glm::scale(m, lossyScale());
}

void Transform::rotateAround(const Vec3& worldAxis, float degrees) {
  const Quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(worldAxis));
  // Multiplying on the left applies the turn in world axes, after the current rotation.
  setRotation(turn * rotation());
}

}  // namespace stuntline
