/*
 * Passes each call of the public physics service on to the BulletWorld it owns, which holds the
 * state and does the work. Keeping that type behind a pointer lets users of the service's header
 * compile without the Bullet-facing one.
 */
#include "platform/physics/PhysicsWorld.hpp"

#include "platform/physics/BulletWorld.hpp"

namespace stuntline {

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<detail::BulletWorld>(engine)) {}
// Defined here, where BulletWorld is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity(); }
void PhysicsWorld::setGravity(const Vec3& g) { impl_->setGravity(g); }

std::optional<RayHit> PhysicsWorld::rayCast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            std::uint32_t layerMask, bool hitTriggers) const {
  return impl_->rayCast(origin, direction, maxDistance, layerMask, hitTriggers);
}

std::optional<Bounds> PhysicsWorld::staticBounds() const { return impl_->staticBounds(); }

void PhysicsWorld::ignoreCollision(const Collider& a, const Collider& b, bool ignore) {
  impl_->ignoreCollision(a, b, ignore);
}
bool PhysicsWorld::collisionIgnored(const Collider& a, const Collider& b) const {
  return impl_->collisionIgnored(a, b);
}
void PhysicsWorld::ignoreLayerCollision(int layerA, int layerB, bool ignore) {
  impl_->ignoreLayerCollision(layerA, layerB, ignore);
}
bool PhysicsWorld::layerCollisionIgnored(int layerA, int layerB) const {
  return impl_->layerCollisionIgnored(layerA, layerB);
}

// The engine argument goes unused, because the implementation was given its engine at
// construction.
void PhysicsWorld::physicsStep(Engine&, double step) { impl_->step(step); }

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliderCount(); }
std::size_t PhysicsWorld::jointCount() const { return impl_->jointCount(); }

}  // namespace stuntline
