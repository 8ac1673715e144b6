// The physics world service: steps Bullet once per fixed step (after the components'
// physics step), writes the bodies' poses back, breaks overloaded joints and delivers
// trigger entry/exit and collision entry. Ray casts and collision filtering (a layer-pair
// matrix and per-collider-pair ignores) are asked of it here.
//
// Contact events: a pair of colliders begins when they first touch (within 1 cm) and ends
// when they no longer do; a begin is reported once (trigger entry when either is a
// trigger, else collision entry when at least one is on a dynamic body) and the end of a
// trigger pair once (trigger exit). A collider that leaves the world while touching
// (disabled, deactivated, destroyed, newly ignored) ends its pairs; those exits are
// delivered after the next step. Each event goes to the live components on the collider's
// object and, if the collider belongs to a rigid body on another object, on that object.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "core/Service.hpp"
#include "platform/physics/PhysicsTypes.hpp"

namespace stuntline {

class Engine;
class Collider;

namespace detail {
class BulletWorld;
}

class PhysicsWorld : public Service {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec3 gravity() const;
  void setGravity(const Vec3& g);

  // The nearest collider along the ray within maxDistance, on a layer in layerMask, and,
  // unless hitTriggers is false, triggers too. A collider the origin lies inside is
  // skipped. The world is seen as of the last step.
  std::optional<RayHit> rayCast(const Vec3& origin, const Vec3& direction,
                                float maxDistance = std::numeric_limits<float>::infinity(),
                                std::uint32_t layerMask = kDefaultRayLayers, bool hitTriggers = true) const;

  // The world box around every solid static collider in the world (triggers and the
  // colliders of rigid bodies left out): how far the level's own ground and walls reach.
  // Empty while there is none.
  std::optional<Bounds> staticBounds() const;

  // Ignoring takes effect at the next step.
  void ignoreCollision(const Collider& a, const Collider& b, bool ignore = true);
  bool collisionIgnored(const Collider& a, const Collider& b) const;
  void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool layerCollisionIgnored(int layerA, int layerB) const;

  void physicsStep(Engine& engine, double step) override;

  std::size_t bodyCount() const;
  std::size_t colliderCount() const;
  std::size_t jointCount() const;

  detail::BulletWorld& internals() { return *impl_; }

 private:
  std::unique_ptr<detail::BulletWorld> impl_;
};

}  // namespace stuntline
