// Position, rotation and scale of a scene object, local to its parent, with world-space
// getters and setters. The world pose is cached: a change to the local pose or to the parent
// marks this transform and every descendant stale, and the next world query recomputes it
// from the parent's (cached) pose. A stale transform's descendants are always stale too, so
// marking stops at the first transform that already is.
#pragma once

#include "core/Math.hpp"

namespace stuntline {

// Declared only, because SceneObject.hpp includes this header to hold a Transform by value.
class SceneObject;

class Transform {
 public:
  // Only the address is taken, as the owner is still being constructed at this point.
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  // A copy would still point at the first owner and follow the wrong parent chain.
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    invalidate();
  }
  void setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    invalidate();
  }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    invalidate();
  }
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) {
    localRotation_ = quatFromEuler(degrees);
    invalidate();
  }

  Vec3 position() const { return world().position; }
  Quat rotation() const { return world().rotation; }
  Vec3 lossyScale() const { return world().scale; }
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setPosition(const Vec3& world);
  void setRotation(const Quat& world);
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
  void setPose(const Vec3& worldPosition, const Quat& worldRotation);

  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  // Directions ignore position and scale, so length is kept.
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }
  glm::mat4 localToWorld() const;

  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  // Turns about a world axis by degrees.
  void rotateAround(const Vec3& worldAxis, float degrees);

  SceneObject& object() const { return *owner_; }

  // Marks the cached world pose of this transform and its descendants stale; the scene
  // object calls it when its parent changes.
  void invalidate();

 private:
  struct WorldPose {
    Vec3 position{0, 0, 0};
    Quat rotation = kIdentityRotation;
    Vec3 scale{1, 1, 1};
  };
  const Transform* parent() const;
  const WorldPose& world() const {
    if (stale_) refreshWorld();
    return world_;
  }
  void refreshWorld() const;

  SceneObject* owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_ = kIdentityRotation;
  Vec3 localScale_{1, 1, 1};
  mutable WorldPose world_;
  mutable bool stale_ = true;
};

}  // namespace stuntline
