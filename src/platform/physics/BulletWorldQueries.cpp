// The physics world's queries: ray casts (which skip a collider the ray starts inside), the
// world box around a collider's shape and the box around the static world.
#include <algorithm>
#include <cmath>

#include "platform/physics/BulletMath.hpp"
#include "platform/physics/BulletWorld.hpp"

namespace stuntline::detail {

namespace {
// A ray cast "without end" reaches this far.
constexpr float kLongRay = 1e5f;
}  // namespace

namespace {
// Whether a point (in the collider's own frame) lies inside its shape.
bool inside(const ShapeSpec& s, const btVector3& p) {
  // Both helpers measure the point against one axis: along gives its signed position on that axis,
  // across drops that coordinate and gives the distance from the axis line.
  auto along = [&](int axis) { return p[axis]; };
  auto across = [&](int axis) {
    btVector3 q = p;
    q[axis] = 0;
    return q.length();
  };
  switch (s.kind) {
    case ShapeSpec::Kind::Box:
      return std::fabs(p.x()) <= s.halfExtents.x && std::fabs(p.y()) <= s.halfExtents.y &&
             std::fabs(p.z()) <= s.halfExtents.z;
    case ShapeSpec::Kind::Sphere:
      return p.length() <= s.radius;
    case ShapeSpec::Kind::Capsule: {
      btVector3 q = p;
      // Subtracting the nearest point of the straight part leaves the offset from the core
      // segment. With halfHeight 0.5 and radius 0.5, a point 0.8 along the axis clamps to 0.5 and
      // leaves 0.3, so it lies inside the cap.
      q[s.axis] -= std::clamp(along(s.axis), -s.halfHeight, s.halfHeight);
      return q.length() <= s.radius;
    }
    case ShapeSpec::Kind::Cylinder:
      return std::fabs(along(s.axis)) <= s.halfHeight && across(s.axis) <= s.radius;
    // A mesh counts as a surface with no interior, so a ray is never made to skip one.
    case ShapeSpec::Kind::Mesh:
      return false;
  }
  return false;
}

// Filters in two stages: needsCollision discards whole Bullet objects early, then addSingleResult
// finds the exact collider behind a hit and keeps the closest acceptable one.
struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(const BulletWorld& w, const btVector3& from, std::uint32_t mask, bool triggers)
      : world(w), origin(from), layerMask(mask), hitTriggers(triggers) {}

  bool accepts(const ColliderRecord& c) const {
    // The shift needs a layer from 0 to 31.
    if (!(layerMask & (1u << c.layer))) return false;
    if (c.trigger && !hitTriggers) return false;
    return true;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kColliderObject)
      return accepts(*static_cast<const ColliderRecord*>(o->getUserPointer()));
    if (o->getUserIndex() != kBodyObject) return false;
    // One acceptable solid is enough to let the body through; addSingleResult tests the layer and
    // trigger rules again for the part actually struck.
    for (const ColliderRecord* s : static_cast<const BodyRecord*>(o->getUserPointer())->solids)
      if (accepts(*s)) return true;
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int child = -1;
    // For a compound shape Bullet reports part -1 and puts the child index in the triangle field.
    // Other hits keep child at -1.
    if (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1)
      child = r.m_localShapeInfo->m_triangleIndex;
    ColliderRecord* c = world.colliderAt(r.m_collisionObject, child);
    // Returning the fraction unchanged leaves the ray unshortened, so colliders behind a rejected
    // one can still be found.
    if (!c || !accepts(*c)) return m_closestHitFraction;
    // The outline is in the collider's own frame, so the world origin is brought into that frame
    // first.
    if (inside(c->outline, world.colliderTransform(*c).inverse() * origin)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = c;
    normal = normalInWorld ? r.m_hitNormalLocal
                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }

  const BulletWorld& world;
  btVector3 origin;
  std::uint32_t layerMask;
  bool hitTriggers;
  ColliderRecord* hit = nullptr;
  btVector3 normal{0, 1, 0};
};
}  // namespace

std::optional<RayHit> BulletWorld::rayCast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                           std::uint32_t layerMask, bool hitTriggers) const {
  const float len = glm::length(direction);
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(len > 0) || !finite(origin) || !(maxDistance > 0)) return std::nullopt;
  // The default maxDistance is infinite, which would give Bullet an end point that is not finite.
  const float reach = std::min(maxDistance, kLongRay);
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + direction / len * reach);
  RayCallback cb(*this, from, layerMask, hitTriggers);
  world_->rayTest(from, to, cb);
  if (!cb.hit) return std::nullopt;
  RayHit hit;
  hit.collider = cb.hit->component->handleAs<Collider>();
  if (cb.hit->body) hit.body = cb.hit->body->component->handleAs<RigidBody>();
  // The fraction is relative to the capped reach, not to maxDistance: a reach of 50 and a fraction
  // of 0.2 give 10.
  hit.distance = cb.m_closestHitFraction * reach;
  hit.point = origin + direction / len * hit.distance;
  // A zero normal is passed on as it is, since normalizing it would divide by zero.
  hit.normal = toVec(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
  return hit;
}

// --- bounds ------------------------------------------------------------------------------

Bounds BulletWorld::bounds(const ColliderRecord& c) const {
  const btTransform t = colliderTransform(c);
  const btMatrix3x3& r = t.getBasis();
  const ShapeSpec& s = c.outline;
  btVector3 ext(0, 0, 0);
  switch (s.kind) {
    case ShapeSpec::Kind::Box:
      // Each world axis sums the absolute shares of the three half extents. A box with half
      // extents of 1 turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 along x.
      for (int i = 0; i < 3; ++i)
        ext[i] = std::fabs(r[i][0]) * s.halfExtents.x + std::fabs(r[i][1]) * s.halfExtents.y +
                 std::fabs(r[i][2]) * s.halfExtents.z;
      break;
    case ShapeSpec::Kind::Sphere:
      ext = btVector3(s.radius, s.radius, s.radius);
      break;
    case ShapeSpec::Kind::Capsule:
    case ShapeSpec::Kind::Cylinder:
      for (int i = 0; i < 3; ++i) {
        const btScalar a = std::fabs(r[i][s.axis]);  // the shape's axis, seen along world axis i
        // A capsule's caps add the full radius in every direction, while a cylinder's flat end
        // adds only its tilted rim. With a = 0.6, radius 0.5 and halfHeight 1, the capsule reaches
        // 1.1 and the cylinder 0.6 + 0.4 = 1. The max keeps rounding from putting a negative
        // number under the root.
        const btScalar round = s.kind == ShapeSpec::Kind::Capsule
                                   ? s.radius
                                   : s.radius * std::sqrt(std::max<btScalar>(0, 1 - a * a));
        ext[i] = s.halfHeight * a + round;
      }
      break;
    case ShapeSpec::Kind::Mesh: {
      // Bullet already returns world corners here, so this case leaves early instead of using ext.
      btVector3 lo, hi;
      c.shape->getAabb(t, lo, hi);
      return Bounds{toVec(lo), toVec(hi)};
    }
  }
  return Bounds{toVec(t.getOrigin() - ext), toVec(t.getOrigin() + ext)};
}

std::optional<Bounds> BulletWorld::staticBounds() const {
  std::optional<Bounds> all;
  for (const auto& c : colliders_) {
    if (c->body || c->waiting || c->trigger || !c->own) continue;
    const Bounds b = bounds(*c);
    // The first box is taken whole; growing from a default Bounds would pull the world origin into
    // the result.
    if (!all) {
      all = b;
      continue;
    }
    all->min = glm::min(all->min, b.min);
    all->max = glm::max(all->max, b.max);
  }
  return all;
}

}  // namespace stuntline::detail
