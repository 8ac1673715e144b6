// The physics world's colliders: their Bullet shapes, where each belongs (a body's solid
// or trigger, or static), leaving and coming back, and where a collider's shape is now.
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>

#include "platform/physics/BulletMath.hpp"
#include "platform/physics/BulletWorld.hpp"

namespace stuntline::detail {

// Builds each collider's Bullet shape and decides where it belongs. placeCollider looks up the
// object tree for the nearest rigid body: with none the collider becomes a static object, with one
// already in the world it joins as solid or trigger, and otherwise it waits until addBody claims
// it. leaveWorld undoes this and has to run before a record or its shape goes, since Bullet and
// the body hold plain pointers to them. The last two methods turn Bullet's objects back into
// colliders and poses.
btTransform colliderWorldPose(const Collider& c) {
  const Transform& t = c.object().transform();
  return pose(t.transformPoint(c.center()), t.rotation());
}

namespace {
// Keeps the order of the rest and does nothing when the value is absent, so leaveWorld can call it
// for solids too.
template <class T>
void eraseValue(std::vector<T*>& list, const T* value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
}  // namespace

// A known collider gets its old id back, so ignored pairs, which are stored by id, outlast a
// refresh.
std::uint64_t BulletWorld::idOf(const Collider& c) {
  auto [it, added] = ids_.try_emplace(&c, nextId_);
  if (added) ++nextId_;
  return it->second;
}

// The search starts at the collider's own object and the nearest body wins. Bodies marked for
// destruction are passed over, so a collider can fall through to a body further up. The result
// need not have a record yet.
RigidBody* BulletWorld::ownerOf(const Collider& c, const RigidBody* excluding) const {
  for (const SceneObject* o = &c.object(); o; o = o->parent()) {
    for (const auto& comp : o->components()) {
      auto* body = dynamic_cast<RigidBody*>(comp.get());
      if (body && body != excluding && !body->markedForDestroy()) return body;
    }
  }
  return nullptr;
}

std::weak_ptr<ColliderRecord> BulletWorld::addCollider(Collider& c) {
  // Has to come before the record is added, as it does nothing once a list holds something.
  renewIfEmpty();
  used_ = true;
  auto rec = std::make_shared<ColliderRecord>();
  ColliderRecord& r = *rec;
  r.component = &c;
  r.object = &c.object();
  r.id = idOf(c);
  // The record is on the heap, so the raw pointers kept in Bullet and in the body's lists stay
  // good while this vector grows.
  colliders_.push_back(rec);
  placeCollider(r, nullptr);
  return rec;
}

// Trigger flag, layer and shape are read anew each time, also when removeBody places an existing
// record again. The record must be out of the Bullet world, because its shape is replaced.
void BulletWorld::placeCollider(ColliderRecord& r, const RigidBody* excluding) {
  r.trigger = r.component->isTrigger();
  r.layer = r.object->layer();
  buildShape(r);
  RigidBody* owner = ownerOf(*r.component, excluding);
  if (!owner) {
    enterAsStatic(r);
    return;
  }
  BodyRecord* b = recordOf(owner);
  r.body = b;
  if (!b) {  // its body joins later and takes it then
    r.waiting = true;
    return;
  }
  enterOnBody(r, *b);
}

void BulletWorld::buildShape(ColliderRecord& r) {
  // Mirrored objects have negative scale, but sizes must be positive: (-2, 1, 1) is used as (2, 1,
  // 1).
  const Vec3 scale = glm::abs(r.object->transform().lossyScale());
  r.outline = r.component->shapeSpec(scale);
  const ShapeSpec& s = r.outline;
  r.meshArray.reset();
  switch (s.kind) {
    case ShapeSpec::Kind::Box: {
      auto box = std::make_unique<btBoxShape>(toBt(s.halfExtents));
      const float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
      // The margin stays within a fifth of the smallest half extent, so thin boxes are not swamped
      // by it: 0.05 gives 0.01, and from 0.2 upwards it is 0.04.
      box->setMargin(std::min(0.04f, smallest * 0.2f));
      r.shape = std::move(box);
      break;
    }
    case ShapeSpec::Kind::Sphere:
      r.shape = std::make_unique<btSphereShape>(s.radius);
      break;
    case ShapeSpec::Kind::Capsule:
      // Bullet wants the distance between the cap centres, without the caps: radius 0.5 and
      // halfHeight 1 pass 2 and make a capsule 3 long. An axis other than 0 or 2 means Y.
      if (s.axis == 0)
        r.shape = std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfHeight);
      else if (s.axis == 2)
        r.shape = std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfHeight);
      else
        r.shape = std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfHeight);
      break;
    case ShapeSpec::Kind::Cylinder: {
      std::unique_ptr<btCylinderShape> cyl;
      // Cylinders take half extents, so halfHeight is not doubled here as it is for capsules.
      if (s.axis == 0)
        cyl = std::make_unique<btCylinderShapeX>(btVector3(s.halfHeight, s.radius, s.radius));
      else if (s.axis == 2)
        cyl = std::make_unique<btCylinderShapeZ>(btVector3(s.radius, s.radius, s.halfHeight));
      else
        cyl = std::make_unique<btCylinderShape>(btVector3(s.radius, s.halfHeight, s.radius));
      cyl->setMargin(std::min(0.04f, std::min(s.radius, s.halfHeight) * 0.2f));
      r.shape = std::move(cyl);
      break;
    }
    case ShapeSpec::Kind::Mesh: {
      // Bullet's mesh array does not copy its data, so the vertices and indices live in the record
      // and must stay untouched while the shape is in use.
      r.meshVertices.clear();
      for (const Vec3& v : s.vertices) r.meshVertices.insert(r.meshVertices.end(), {v.x, v.y, v.z});
      r.meshIndices = s.indices;
      // Three indices make a triangle, so 36 indices are 12 triangles. The strides are the bytes
      // from one triangle or vertex to the next.
      r.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(r.meshIndices.size() / 3), r.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
          static_cast<int>(s.vertices.size()), r.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
      r.shape = std::make_unique<btBvhTriangleMeshShape>(r.meshArray.get(), true);
      break;
    }
  }
}

void BulletWorld::enterAsStatic(ColliderRecord& r) {
  r.body = nullptr;
  r.waiting = false;
  r.own = std::make_unique<btCollisionObject>();
  r.own->setCollisionShape(r.shape.get());
  r.own->setUserPointer(&r);
  r.own->setUserIndex(kColliderObject);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  // Overlaps are still found, but nothing is pushed away.
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.own->setCollisionFlags(flags);
  r.own->setFriction(r.component->friction());
  r.own->setRestitution(r.component->bounciness());
  r.lastPosition = r.object->transform().position();
  r.lastRotation = r.object->transform().rotation();
  r.own->setWorldTransform(colliderWorldPose(*r.component));
  world_->addCollisionObject(r.own.get());
}

void BulletWorld::enterOnBody(ColliderRecord& r, BodyRecord& b) {
  r.body = &b;
  r.waiting = false;
  if (r.trigger) {
    r.own = std::make_unique<btCollisionObject>();
    r.own->setCollisionShape(r.shape.get());
    r.own->setUserPointer(&r);
    r.own->setUserIndex(kColliderObject);
    // Kinematic because placeTriggers moves it along with the body; it is kept out of the body's
    // shape, so it adds no mass or inertia.
    r.own->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    r.own->setActivationState(DISABLE_DEACTIVATION);
    const btTransform objPose = b.body->getCenterOfMassTransform() * comOffset(b.com).inverse();
    // Fixed at entry relative to the body's pose in Bullet; placeTriggers reuses it from then on.
    r.local = objPose.inverse() * colliderWorldPose(*r.component);
    r.own->setWorldTransform(objPose * r.local);
    b.triggers.push_back(&r);
    world_->addCollisionObject(r.own.get());
    return;
  }
  b.solids.push_back(&r);
  const btTransform objPose = b.body->getCenterOfMassTransform() * comOffset(b.com).inverse();
  // rebuildBody places the body from these fields, so they must hold its present pose or it would
  // jump back to an older one.
  b.lastPosition = toVec(objPose.getOrigin());
  b.lastRotation = toQuat(objPose.getRotation());
  // Read before the rebuild and written back after it, so a body that gains a solid in flight
  // keeps its motion.
  const btVector3 v = b.body->getLinearVelocity(), w = b.body->getAngularVelocity();
  rebuildBody(b);
  b.body->setLinearVelocity(v);
  b.body->setAngularVelocity(w);
}

// Takes the collider out of the Bullet world, ending its contacts; the record stays.
void BulletWorld::leaveWorld(ColliderRecord& r) {
  // Comes first, while the record still has its object and its body.
  endPairsOf(r);
  if (r.own) {
    // Without a broadphase handle the object is not in the world, and there is nothing to remove.
    if (r.own->getBroadphaseHandle()) world_->removeCollisionObject(r.own.get());
    r.own.reset();
  }
  if (BodyRecord* b = r.body) {
    eraseValue(b->triggers, &r);
    auto it = std::find(b->solids.begin(), b->solids.end(), &r);
    if (it != b->solids.end()) {
      b->solids.erase(it);
      // When the body is leaving, its shape still refers to this solid, so the caller must take
      // the body out before the solid's shape is freed.
      if (!b->leaving) {  // the body stays: rebuild it without this solid
        const btTransform objPose = b->body->getCenterOfMassTransform() * comOffset(b->com).inverse();
        b->lastPosition = toVec(objPose.getOrigin());
        b->lastRotation = toQuat(objPose.getRotation());
        const btVector3 v = b->body->getLinearVelocity(), w = b->body->getAngularVelocity();
        rebuildBody(*b);
        b->body->setLinearVelocity(v);
        b->body->setAngularVelocity(w);
      }
    }
  }
  // r.body is left as it was; the caller sets it or drops the record. While waiting, the collider
  // is not counted and its pose is read from the scene.
  r.waiting = true;
}

void BulletWorld::removeCollider(ColliderRecord& r) {
  // Erasing the record can free its shape, so Bullet must have let go of it first.
  leaveWorld(r);
  auto it = std::find_if(colliders_.begin(), colliders_.end(), [&](const auto& x) { return x.get() == &r; });
  colliders_.erase(it);
}

std::weak_ptr<ColliderRecord> BulletWorld::refreshCollider(ColliderRecord& r) {
  // Taken now because r may be gone after removeCollider.
  Collider& c = *r.component;
  removeCollider(r);
  return addCollider(c);
}

void BulletWorld::forgetCollider(const Collider& c) {
  auto found = ids_.find(&c);
  if (found == ids_.end()) return;
  const std::uint64_t id = found->second;
  // Ids are keyed by address, and a new collider may be given the same one; without this it would
  // inherit the old id and its ignored pairs.
  ids_.erase(found);
  for (auto it = pairIgnores_.begin(); it != pairIgnores_.end();)
    it = (it->first == id || it->second == id) ? pairIgnores_.erase(it) : std::next(it);
}

// A static collider or trigger is its own object, so the child index is not looked at. On a body
// the index counts only with a compound; a single solid used directly answers to whatever index
// comes. Null means no collider fits, and the contact filter then drops the point.
ColliderRecord* BulletWorld::colliderAt(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRecord*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
  if (b->solids.empty()) return nullptr;
  if (!b->compound) return b->solids[0];
  if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return nullptr;
  return b->solids[static_cast<std::size_t>(childIndex)];
}

btTransform BulletWorld::colliderTransform(const ColliderRecord& c) const {
  if (c.own) return c.own->getWorldTransform();
  // r.local is set when the body is rebuilt, so a waiting collider cannot use it and falls back to
  // its object's transform.
  if (c.body && !c.waiting) {
    const btTransform objPose = c.body->body->getCenterOfMassTransform() * comOffset(c.body->com).inverse();
    return objPose * c.local;
  }
  return colliderWorldPose(*c.component);
}

}  // namespace stuntline::detail
