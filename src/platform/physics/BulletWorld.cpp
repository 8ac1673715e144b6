#include "platform/physics/BulletWorld.hpp"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletMath.hpp"

namespace stuntline::detail {

namespace {
// Two colliders closer than this count as touching when a pair begins.
constexpr btScalar kTouchDistance = 0.01f;
constexpr float kLongRay = 1e5f;

bool finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
bool finite(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
         std::isfinite(q.w());
}
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The collider's own frame (object frame moved to the scaled centre) in world space.
btTransform colliderWorldPose(const Collider& c) {
  const Transform& t = c.object().transform();
  return pose(t.transformPoint(c.center()), t.rotation());
}

btTransform comOffset(const Vec3& com) { return btTransform(btQuaternion::getIdentity(), toBt(com)); }

template <class T>
void eraseValue(std::vector<T*>& list, const T* value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
}  // namespace

// --- Bullet hooks ------------------------------------------------------------------------

// Caps each body's spin just before Bullet moves the bodies, so the cap holds in the
// very step that would pass it.
class BulletWorld::Dynamics : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void integrateTransforms(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->getUserIndex() != kBodyObject || body->isStaticOrKinematicObject()) continue;
      const auto* rec = static_cast<const BodyRecord*>(body->getUserPointer());
      const btScalar cap = rec->component->maxAngularVelocity();
      const btVector3 w = body->getAngularVelocity();
      const btScalar speed = w.length();
      if (speed > cap && speed > 0) body->setAngularVelocity(w * (cap / speed));
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }
};

// Drops the contact points of collider pairs that are ignored but share a Bullet object
// pair with colliders that are not (a body with several solids).
class BulletWorld::Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, const BulletWorld& world)
      : btCollisionDispatcher(config), world_(world) {}
  void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override {
    btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
    if (!world_.pointFilterNeeded()) return;
    for (int i = 0; i < getNumManifolds(); ++i) {
      btPersistentManifold* m = getManifoldByIndexInternal(i);
      for (int p = m->getNumContacts() - 1; p >= 0; --p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        const ColliderRecord* a = world_.colliderAt(m->getBody0(), pt.m_index0);
        const ColliderRecord* b = world_.colliderAt(m->getBody1(), pt.m_index1);
        if (!a || !b || !world_.pairAllowed(*a, *b)) m->removeContactPoint(p);
      }
    }
  }

 private:
  const BulletWorld& world_;
};

struct BulletWorld::Filter : btOverlapFilterCallback {
  explicit Filter(const BulletWorld& w) : world(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return world.objectsMayTouch(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                 static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
  const BulletWorld& world;
};

// A contact event with everything it names kept alive until it is delivered.
struct BulletWorld::Event {
  enum Kind { TriggerEntry, TriggerExit, CollisionEntry } kind;
  std::shared_ptr<Component> colliderA, colliderB;
  std::shared_ptr<SceneObject> objectA, bodyObjectA, objectB, bodyObjectB;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};            // from B towards A
  Vec3 relativeVelocity{0, 0, 0};  // A's minus B's
};

// --- construction ------------------------------------------------------------------------

BulletWorld::BulletWorld(Engine& engine) : engine_(engine) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<Dynamics>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(toBt(gravity_));
  filter_ = std::make_unique<Filter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

BulletWorld::~BulletWorld() {
  for (auto& j : joints_) {
    unbuild(*j);
    j->component->record_ = nullptr;
  }
  for (auto& b : bodies_) b->component->record_ = nullptr;
  for (auto& c : colliders_) {
    leaveWorld(*c);
    c->component->record_ = nullptr;
  }
  for (auto& b : bodies_) world_->removeRigidBody(b->body.get());
  pendingExits_.clear();
}

std::size_t BulletWorld::colliderCount() const {
  return static_cast<std::size_t>(
      std::count_if(colliders_.begin(), colliders_.end(), [](const auto& c) { return !c->waiting; }));
}
std::size_t BulletWorld::jointCount() const {
  return static_cast<std::size_t>(
      std::count_if(joints_.begin(), joints_.end(), [](const auto& j) { return j->constraint != nullptr; }));
}

void BulletWorld::setGravity(const Vec3& g) {
  gravity_ = g;
  world_->setGravity(toBt(g));
  for (auto& b : bodies_) applySettings(*b);
}

std::uint64_t BulletWorld::idOf(const Collider& c) {
  auto [it, added] = ids_.try_emplace(&c, nextId_);
  if (added) ++nextId_;
  return it->second;
}

BodyRecord* BulletWorld::recordOf(const RigidBody* c) const {
  for (const auto& b : bodies_)
    if (b->component == c) return b.get();
  return nullptr;
}

RigidBody* BulletWorld::ownerOf(const Collider& c, const RigidBody* excluding) const {
  for (const SceneObject* o = &c.object(); o; o = o->parent()) {
    for (const auto& comp : o->components()) {
      auto* body = dynamic_cast<RigidBody*>(comp.get());
      if (body && body != excluding && !body->markedForDestroy()) return body;
    }
  }
  return nullptr;
}

// --- bodies ------------------------------------------------------------------------------

void BulletWorld::addBody(RigidBody& c) {
  if (c.record_) return;
  auto rec = std::make_unique<BodyRecord>();
  BodyRecord& b = *rec;
  b.component = &c;
  b.object = &c.object();
  b.empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(c.mass_, nullptr, b.empty.get(), btVector3(1, 1, 1));
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b);
  b.body->setUserIndex(kBodyObject);
  b.body->setActivationState(DISABLE_DEACTIVATION);
  b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.body->setDamping(0, 0);
  c.record_ = &b;
  // Parents before children, so a child body's pose is written after its parent's.
  auto at = std::upper_bound(
      bodies_.begin(), bodies_.end(), b.object->creationOrder(),
      [](std::uint64_t order, const auto& other) { return order < other->object->creationOrder(); });
  bodies_.insert(at, std::move(rec));
  // Colliders that were static or waiting and now belong to this body.
  for (auto& col : colliders_)
    if (ownerOf(*col->component, nullptr) == &c && col->body != &b) {
      leaveWorld(*col);
      col->body = &b;
      col->waiting = true;
      if (col->trigger)
        b.triggers.push_back(col.get());
      else
        b.solids.push_back(col.get());
    }
  auto byId = [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; };
  std::sort(b.solids.begin(), b.solids.end(), byId);
  std::vector<ColliderRecord*> triggers;
  triggers.swap(b.triggers);
  std::sort(triggers.begin(), triggers.end(), byId);
  b.lastPosition = b.object->transform().position();
  b.lastRotation = b.object->transform().rotation();
  rebuildBody(b);
  b.body->setLinearVelocity(toBt(c.initialVelocity_));
  b.body->setAngularVelocity(toBt(c.initialAngularVelocity_));
  for (ColliderRecord* t : triggers) enterOnBody(*t, b);
}

void BulletWorld::removeBody(RigidBody& c) {
  BodyRecord* b = c.record_;
  if (!b) return;
  detachJoints(*b);
  c.record_ = nullptr;  // from here its solids leave without rebuilding it
  std::vector<ColliderRecord*> members = b->solids;
  members.insert(members.end(), b->triggers.begin(), b->triggers.end());
  for (ColliderRecord* m : members) leaveWorld(*m);
  world_->removeRigidBody(b->body.get());
  auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](const auto& x) { return x.get() == b; });
  std::unique_ptr<BodyRecord> gone = std::move(*it);
  bodies_.erase(it);
  // Members still live find their place again: another body, or static.
  for (ColliderRecord* m : members) {
    m->body = nullptr;
    m->waiting = false;
    if (m->component->isLive()) placeCollider(*m, &c);
  }
}

// Shapes, centre of mass and inertia from the solids, then back into the world.
void BulletWorld::rebuildBody(BodyRecord& b) {
  btRigidBody& body = *b.body;
  if (body.isInWorld()) world_->removeRigidBody(&body);
  body.setCollisionShape(b.empty.get());
  const std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
  const btTransform objPose = pose(b.lastPosition, b.lastRotation);
  const btTransform objInv = objPose.inverse();
  float totalVolume = 0;
  btVector3 weighted(0, 0, 0);
  for (ColliderRecord* s : b.solids) {
    s->local = objInv * colliderWorldPose(*s->component);
    const float v = std::max(s->outline.volume(), 1e-9f);
    totalVolume += v;
    weighted += s->local.getOrigin() * v;
  }
  b.autoCom = totalVolume > 0 ? toVec(weighted / totalVolume) : Vec3(0, 0, 0);
  b.com = b.component->automaticCentreOfMass_ ? b.autoCom : b.component->centreOfMass_;
  // Inertia about the automatic centre: each solid's own, turned into the body frame, plus
  // its offset (parallel axes); off-diagonal terms are left out.
  btVector3 inertia(0, 0, 0);
  const float mass = b.component->mass_;
  for (ColliderRecord* s : b.solids) {
    const float m = mass * std::max(s->outline.volume(), 1e-9f) / totalVolume;
    btVector3 own;
    s->shape->calculateLocalInertia(m, own);
    const btMatrix3x3 r = s->local.getBasis();
    const btMatrix3x3 turned = r.scaled(own) * r.transpose();
    const btVector3 d = s->local.getOrigin() - toBt(b.autoCom);
    inertia += btVector3(turned[0][0] + m * (d.y() * d.y() + d.z() * d.z()),
                         turned[1][1] + m * (d.x() * d.x() + d.z() * d.z()),
                         turned[2][2] + m * (d.x() * d.x() + d.y() * d.y()));
  }
  if (b.solids.empty()) inertia = btVector3(1, 1, 1) * (mass / 6);
  b.inertia = inertia;

  const bool direct =
      b.solids.size() == 1 && (comOffset(b.com).inverse() * b.solids[0]->local) == btTransform::getIdentity();
  if (b.solids.empty()) {
    body.setCollisionShape(b.empty.get());
  } else if (direct) {
    body.setCollisionShape(b.solids[0]->shape.get());
  } else {
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
    for (ColliderRecord* s : b.solids)
      b.compound->addChildShape(comOffset(b.com).inverse() * s->local, s->shape.get());
    body.setCollisionShape(b.compound.get());
  }
  for (ColliderRecord* s : b.solids) s->waiting = false;
  const btTransform t = objPose * comOffset(b.com);
  body.setCenterOfMassTransform(t);
  b.lastGood = t;
  if (!b.solids.empty()) {
    body.setFriction(b.solids[0]->component->friction());
    body.setRestitution(b.solids[0]->component->bounciness());
  }
  applySettings(b);
  world_->addRigidBody(&body);
  pointFilterNeeded_ = pointFilterNeeded_ || b.solids.size() > 1;
  updateJointFrames(b);
}

void BulletWorld::applySettings(BodyRecord& b) {
  RigidBody& c = *b.component;
  btRigidBody& body = *b.body;
  const bool still = c.kinematic_ || b.frozen;
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
  if (still) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  if (still) {
    body.setMassProps(0, btVector3(0, 0, 0));
  } else {
    body.setMassProps(c.mass_, b.inertia);
  }
  body.updateInertiaTensor();
  const int k = c.constraints_;
  body.setLinearFactor(btVector3(k & Freeze::kPositionX ? 0 : 1, k & Freeze::kPositionY ? 0 : 1,
                                 k & Freeze::kPositionZ ? 0 : 1));
  body.setAngularFactor(btVector3(k & Freeze::kRotationX ? 0 : 1, k & Freeze::kRotationY ? 0 : 1,
                                  k & Freeze::kRotationZ ? 0 : 1));
  body.setGravity(c.useGravity_ && !still ? toBt(gravity_) : btVector3(0, 0, 0));
  body.activate(true);
}

void BulletWorld::bodySettingsChanged(BodyRecord& b) { applySettings(b); }

void BulletWorld::kinematicChanged(BodyRecord& b) {
  world_->removeRigidBody(b.body.get());
  applySettings(b);
  if (!b.component->kinematic_) {
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  }
  world_->addRigidBody(b.body.get());
}

void BulletWorld::setCentreOfMass(BodyRecord& b, const Vec3& local) {
  const Vec3 old = b.com;
  if (local == old) return;
  btRigidBody& body = *b.body;
  const btTransform objPose = body.getCenterOfMassTransform() * comOffset(old).inverse();
  if (!b.compound) {  // first move off the single solid's centre: needs a compound
    b.com = local;
    const btVector3 v = body.getLinearVelocity(), w = body.getAngularVelocity();
    b.lastPosition = toVec(objPose.getOrigin());
    b.lastRotation = toQuat(objPose.getRotation());
    const bool automatic = b.component->automaticCentreOfMass_;
    b.component->automaticCentreOfMass_ = false;
    b.component->centreOfMass_ = local;
    rebuildBody(b);
    b.component->automaticCentreOfMass_ = automatic;
    body.setLinearVelocity(v + w.cross(objPose.getBasis() * toBt(local - old)));
    body.setAngularVelocity(w);
    return;
  }
  b.com = local;
  for (int i = 0; i < b.compound->getNumChildShapes(); ++i)
    b.compound->updateChildTransform(
        i, comOffset(local).inverse() * b.solids[static_cast<std::size_t>(i)]->local, false);
  b.compound->recalculateLocalAabb();
  const btVector3 w = body.getAngularVelocity();
  body.setLinearVelocity(body.getLinearVelocity() + w.cross(objPose.getBasis() * toBt(local - old)));
  body.setCenterOfMassTransform(objPose * comOffset(local));
  updateJointFrames(b);
}

void BulletWorld::teleport(BodyRecord& b, const Vec3& position, const Quat& rotation) {
  b.object->transform().setPose(position, rotation);
  b.lastPosition = b.object->transform().position();
  b.lastRotation = b.object->transform().rotation();
  const btTransform t = pose(b.lastPosition, b.lastRotation) * comOffset(b.com);
  b.body->setCenterOfMassTransform(t);
  b.lastGood = t;
  b.body->activate(true);
  placeTriggers(b);
}

void BulletWorld::placeTriggers(BodyRecord& b) {
  const btTransform objPose = b.body->getCenterOfMassTransform() * comOffset(b.com).inverse();
  for (ColliderRecord* t : b.triggers) t->own->setWorldTransform(objPose * t->local);
}

void BulletWorld::freeze(BodyRecord& b, const std::string& why) {
  if (b.frozen) return;
  b.frozen = true;
  engine_.log().write("physics: rigid body on '" + b.object->path() + "' " + why + "; frozen in place");
  world_->removeRigidBody(b.body.get());
  b.body->clearForces();
  b.body->setLinearVelocity(btVector3(0, 0, 0));
  b.body->setAngularVelocity(btVector3(0, 0, 0));
  b.body->setCenterOfMassTransform(b.lastGood);
  applySettings(b);
  world_->addRigidBody(b.body.get());
  const btTransform objPose = b.lastGood * comOffset(b.com).inverse();
  b.object->transform().setPose(toVec(objPose.getOrigin()), toQuat(objPose.getRotation()));
  b.lastPosition = b.object->transform().position();
  b.lastRotation = b.object->transform().rotation();
}

// --- colliders ---------------------------------------------------------------------------

void BulletWorld::addCollider(Collider& c) {
  if (c.record_) return;
  auto rec = std::make_unique<ColliderRecord>();
  ColliderRecord& r = *rec;
  r.component = &c;
  r.object = &c.object();
  r.id = idOf(c);
  c.record_ = &r;
  colliders_.push_back(std::move(rec));
  placeCollider(r, nullptr);
}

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
  const Vec3 scale = glm::abs(r.object->transform().lossyScale());
  r.outline = r.component->shapeSpec(scale);
  const ShapeSpec& s = r.outline;
  r.meshArray.reset();
  switch (s.kind) {
    case ShapeSpec::Kind::Box: {
      auto box = std::make_unique<btBoxShape>(toBt(s.halfExtents));
      const float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
      box->setMargin(std::min(0.04f, smallest * 0.2f));
      r.shape = std::move(box);
      break;
    }
    case ShapeSpec::Kind::Sphere:
      r.shape = std::make_unique<btSphereShape>(s.radius);
      break;
    case ShapeSpec::Kind::Capsule:
      if (s.axis == 0)
        r.shape = std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfHeight);
      else if (s.axis == 2)
        r.shape = std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfHeight);
      else
        r.shape = std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfHeight);
      break;
    case ShapeSpec::Kind::Cylinder: {
      std::unique_ptr<btCylinderShape> cyl;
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
      r.meshVertices.clear();
      for (const Vec3& v : s.vertices) r.meshVertices.insert(r.meshVertices.end(), {v.x, v.y, v.z});
      r.meshIndices = s.indices;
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
    r.own->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    r.own->setActivationState(DISABLE_DEACTIVATION);
    const btTransform objPose = b.body->getCenterOfMassTransform() * comOffset(b.com).inverse();
    r.local = objPose.inverse() * colliderWorldPose(*r.component);
    r.own->setWorldTransform(objPose * r.local);
    b.triggers.push_back(&r);
    world_->addCollisionObject(r.own.get());
    return;
  }
  b.solids.push_back(&r);
  const btTransform objPose = b.body->getCenterOfMassTransform() * comOffset(b.com).inverse();
  b.lastPosition = toVec(objPose.getOrigin());
  b.lastRotation = toQuat(objPose.getRotation());
  const btVector3 v = b.body->getLinearVelocity(), w = b.body->getAngularVelocity();
  rebuildBody(b);
  b.body->setLinearVelocity(v);
  b.body->setAngularVelocity(w);
}

// Takes the collider out of the Bullet world, ending its contacts; the record stays.
void BulletWorld::leaveWorld(ColliderRecord& r) {
  endPairsOf(r);
  if (r.own) {
    if (r.own->getBroadphaseHandle()) world_->removeCollisionObject(r.own.get());
    r.own.reset();
  }
  if (BodyRecord* b = r.body) {
    eraseValue(b->triggers, &r);
    auto it = std::find(b->solids.begin(), b->solids.end(), &r);
    if (it != b->solids.end()) {
      b->solids.erase(it);
      if (b->component->record_ == b) {  // the body stays: rebuild it without this solid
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
  r.waiting = true;
}

void BulletWorld::removeCollider(Collider& c) {
  ColliderRecord* r = c.record_;
  if (!r) return;
  leaveWorld(*r);
  c.record_ = nullptr;
  auto it = std::find_if(colliders_.begin(), colliders_.end(), [&](const auto& x) { return x.get() == r; });
  colliders_.erase(it);
}

void BulletWorld::refreshCollider(Collider& c) {
  if (!c.record_) return;
  removeCollider(c);
  addCollider(c);
}

void BulletWorld::forgetCollider(const Collider& c) {
  auto found = ids_.find(&c);
  if (found == ids_.end()) return;
  const std::uint64_t id = found->second;
  ids_.erase(found);
  for (auto it = pairIgnores_.begin(); it != pairIgnores_.end();)
    it = (it->first == id || it->second == id) ? pairIgnores_.erase(it) : std::next(it);
}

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
  if (c.body && !c.waiting) {
    const btTransform objPose = c.body->body->getCenterOfMassTransform() * comOffset(c.body->com).inverse();
    return objPose * c.local;
  }
  return colliderWorldPose(*c.component);
}

// --- filtering ---------------------------------------------------------------------------

bool BulletWorld::pairAllowed(const ColliderRecord& a, const ColliderRecord& b) const {
  if (a.body && a.body == b.body) return false;
  if (layerIgnores_[static_cast<std::size_t>(a.layer)] & (1u << b.layer)) return false;
  if (!pairIgnores_.empty() && pairIgnores_.count({std::min(a.id, b.id), std::max(a.id, b.id)})) return false;
  return true;
}

bool BulletWorld::objectsMayTouch(const btCollisionObject* x, const btCollisionObject* y) const {
  auto members = [](const btCollisionObject* o, ColliderRecord* const*& begin, std::size_t& n,
                    ColliderRecord*& single) {
    if (o->getUserIndex() == kBodyObject) {
      const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
      begin = b->solids.data();
      n = b->solids.size();
    } else {
      single = static_cast<ColliderRecord*>(o->getUserPointer());
      begin = &single;
      n = 1;
    }
  };
  auto dynamic = [](const btCollisionObject* o) {
    return o->getUserIndex() == kBodyObject && !o->isStaticOrKinematicObject();
  };
  auto moving = [](const btCollisionObject* o) {
    return o->getUserIndex() == kBodyObject || static_cast<const ColliderRecord*>(o->getUserPointer())->body;
  };
  const bool anyTrigger = !x->hasContactResponse() || !y->hasContactResponse();
  if (!moving(x) && !moving(y)) return false;
  if (!anyTrigger && !dynamic(x) && !dynamic(y)) return false;
  ColliderRecord* const* xs = nullptr;
  ColliderRecord* const* ys = nullptr;
  ColliderRecord* sx = nullptr;
  ColliderRecord* sy = nullptr;
  std::size_t nx = 0, ny = 0;
  members(x, xs, nx, sx);
  members(y, ys, ny, sy);
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j)
      if (pairAllowed(*xs[i], *ys[j])) return true;
  return false;
}

void BulletWorld::ignoreCollision(const Collider& a, const Collider& b, bool ignore) {
  const std::uint64_t ia = idOf(a), ib = idOf(b);
  const auto key = std::make_pair(std::min(ia, ib), std::max(ia, ib));
  if (ignore)
    pairIgnores_.insert(key);
  else
    pairIgnores_.erase(key);
  refilter_.push_back(ia);
  refilter_.push_back(ib);
}

bool BulletWorld::collisionIgnored(const Collider& a, const Collider& b) const {
  auto fa = ids_.find(&a), fb = ids_.find(&b);
  if (fa == ids_.end() || fb == ids_.end()) return false;
  const std::uint64_t ia = fa->second, ib = fb->second;
  return pairIgnores_.count({std::min(ia, ib), std::max(ia, ib)}) > 0;
}

void BulletWorld::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
  const bool was = layerIgnores_[ua] & (1u << b);
  if (was == ignore) return;
  if (ignore) {
    layerIgnores_[ua] |= 1u << b;
    layerIgnores_[ub] |= 1u << a;
  } else {
    layerIgnores_[ua] &= ~(1u << b);
    layerIgnores_[ub] &= ~(1u << a);
  }
  refilterAll_ = true;
}

bool BulletWorld::layerCollisionIgnored(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return layerIgnores_[static_cast<std::size_t>(a)] & (1u << b);
}

// Taking an object out and putting it back makes the broadphase ask the filter afresh
// about everything it overlaps.
void BulletWorld::refreshObject(btCollisionObject* o) {
  if (!o || !o->getBroadphaseHandle()) return;
  if (auto* body = btRigidBody::upcast(o)) {
    world_->removeRigidBody(body);
    world_->addRigidBody(body);
  } else {
    world_->removeCollisionObject(o);
    world_->addCollisionObject(o);
  }
}

void BulletWorld::applyFilterChanges() {
  for (auto& c : colliders_)
    if (!c->waiting && c->object->layer() != c->layer) {
      c->layer = c->object->layer();
      refilter_.push_back(c->id);
    }
  if (!refilterAll_ && refilter_.empty()) return;
  pointFilterNeeded_ = false;
  for (auto& b : bodies_) pointFilterNeeded_ = pointFilterNeeded_ || b->solids.size() > 1;
  std::vector<btCollisionObject*> objects;
  for (auto& c : colliders_) {
    if (c->waiting) continue;
    if (!refilterAll_ && std::find(refilter_.begin(), refilter_.end(), c->id) == refilter_.end()) continue;
    btCollisionObject* o = c->own ? c->own.get() : (c->body ? c->body->body.get() : nullptr);
    if (o && std::find(objects.begin(), objects.end(), o) == objects.end()) objects.push_back(o);
  }
  for (btCollisionObject* o : objects) refreshObject(o);
  refilter_.clear();
  refilterAll_ = false;
}

// --- joints ------------------------------------------------------------------------------

void BulletWorld::addJoint(Joint& j) {
  if (j.record_) return;
  auto rec = std::make_unique<JointRecord>();
  rec->component = &j;
  j.record_ = rec.get();
  joints_.push_back(std::move(rec));
}

void BulletWorld::removeJoint(Joint& j) {
  JointRecord* r = j.record_;
  if (!r) return;
  unbuild(*r);
  j.record_ = nullptr;
  joints_.erase(std::find_if(joints_.begin(), joints_.end(), [&](const auto& x) { return x.get() == r; }));
}

void BulletWorld::refreshJoint(Joint& j) {
  if (j.record_) unbuild(*j.record_);
}

void BulletWorld::unbuild(JointRecord& j) {
  if (!j.constraint) return;
  world_->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
}

void BulletWorld::detachJoints(BodyRecord& b) {
  for (auto& j : joints_)
    if (j->a == &b || j->b == &b) unbuild(*j);
}

namespace {
// A frame whose `primary` axis (0 x, 2 z) points along `axis`, its x or y along `secondary`.
btMatrix3x3 frameBasis(const Vec3& axis, const Vec3& secondary, int primary) {
  btVector3 a = toBt(axis);
  if (a.length2() < 1e-12f) a = btVector3(1, 0, 0);
  a.normalize();
  btVector3 s = toBt(secondary);
  s -= a * a.dot(s);
  if (s.length2() < 1e-12f) {
    btVector3 other = std::fabs(a.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 1, 0);
    s = other - a * a.dot(other);
  }
  s.normalize();
  const btVector3 t = a.cross(s);
  if (primary == 0)  // x = axis, y = secondary, z = x × y
    return btMatrix3x3(a.x(), s.x(), t.x(), a.y(), s.y(), t.y(), a.z(), s.z(), t.z());
  // z = axis, x = secondary, y = z × x
  const btVector3 y = a.cross(s);
  return btMatrix3x3(s.x(), y.x(), a.x(), s.y(), y.y(), a.y(), s.z(), y.z(), a.z());
}
}  // namespace

void BulletWorld::tryBuild(JointRecord& j) {
  if (j.constraint) return;
  Joint& c = *j.component;
  if (!c.isLive() || c.broken_) return;
  auto own = c.object().getComponent<RigidBody>();
  BodyRecord* a = own ? own->record_ : nullptr;
  if (!a) return;
  BodyRecord* b = nullptr;
  if (!c.connectToWorld_) {
    RigidBody* other = c.connectedBody_.tryGet();
    if (!other || !other->record_ || other->record_ == a) return;
    b = other->record_;
  }
  const btTransform objA = pose(a->lastPosition, a->lastRotation);
  if (!j.framesKnown) {
    const Transform& t = c.object().transform();
    const btVector3 anchorWorld = toBt(t.transformPoint(c.anchor_));
    const btVector3 anchorLocal = objA.inverse() * anchorWorld;
    const auto* cj = dynamic_cast<const ConfigurableJoint*>(&c);
    const btMatrix3x3 basis =
        cj ? frameBasis(c.axis_, cj->secondaryAxis(), 0) : frameBasis(c.axis_, Vec3(0, 1, 0), 2);
    j.frameA = btTransform(basis, anchorLocal);
    const btTransform world = objA * j.frameA;
    j.frameB = b ? pose(b->lastPosition, b->lastRotation).inverse() * world : world;
    j.framesKnown = true;
  }
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  const btTransform inA = comOffset(a->com).inverse() * j.frameA;
  const btTransform inB = b ? comOffset(b->com).inverse() * j.frameB : j.frameB;
  if (auto* h = dynamic_cast<HingeJoint*>(&c)) {
    auto hinge = std::make_unique<btHingeConstraint>(*a->body, bodyB, inA, inB, false);
    if (h->useLimits()) hinge->setLimit(glm::radians(h->lowerLimit()), glm::radians(h->upperLimit()));
    j.constraint = std::move(hinge);
  } else if (auto* cj = dynamic_cast<ConfigurableJoint*>(&c)) {
    auto six = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, bodyB, inA, inB, RO_XYZ);
    btVector3 linLo, linHi, angLo, angHi;
    for (int axis = 0; axis < 6; ++axis) {
      float lo = 0, hi = 0;
      switch (cj->motion(axis)) {
        case JointMotion::Locked:
          break;
        case JointMotion::Free:
          lo = 1;
          hi = -1;
          break;
        case JointMotion::Limited:
          if (axis < 3) {
            lo = -cj->linearLimit();
            hi = cj->linearLimit();
          } else if (axis == 3) {
            lo = glm::radians(cj->lowAngularXLimit());
            hi = glm::radians(cj->highAngularXLimit());
          } else {
            const float l = glm::radians(axis == 4 ? cj->angularYLimit() : cj->angularZLimit());
            lo = -l;
            hi = l;
          }
          break;
      }
      if (axis < 3) {
        linLo[axis] = lo;
        linHi[axis] = hi;
      } else {
        angLo[axis - 3] = lo;
        angHi[axis - 3] = hi;
      }
      const float stiffness = axis < 3 ? cj->linearSpring() : cj->angularSpring();
      const float damping = axis < 3 ? cj->linearDamper() : cj->angularDamper();
      if (stiffness > 0 && cj->motion(axis) != JointMotion::Locked) {
        six->enableSpring(axis, true);
        six->setStiffness(axis, stiffness);
        six->setDamping(axis, damping);
        six->setEquilibriumPoint(axis, 0);
      }
    }
    six->setLinearLowerLimit(linLo);
    six->setLinearUpperLimit(linHi);
    six->setAngularLowerLimit(angLo);
    six->setAngularUpperLimit(angHi);
    j.constraint = std::move(six);
  } else {
    return;
  }
  j.a = a;
  j.b = b;
  j.constraint->setJointFeedback(&j.feedback);
  j.constraint->enableFeedback(true);
  world_->addConstraint(j.constraint.get(), true);
}

void BulletWorld::updateJointFrames(BodyRecord& b) {
  for (auto& j : joints_) {
    if (!j->constraint || (j->a != &b && j->b != &b)) continue;
    const btTransform inA = comOffset(j->a->com).inverse() * j->frameA;
    const btTransform inB = j->b ? comOffset(j->b->com).inverse() * j->frameB : j->frameB;
    if (auto* h = dynamic_cast<btHingeConstraint*>(j->constraint.get()))
      h->setFrames(inA, inB);
    else if (auto* s = dynamic_cast<btGeneric6DofSpring2Constraint*>(j->constraint.get()))
      s->setFrames(inA, inB);
  }
}

void BulletWorld::breakJoints() {
  std::vector<Joint*> broken;
  for (auto& j : joints_) {
    if (!j->constraint) continue;
    const Joint& c = *j->component;
    const float force = j->feedback.m_appliedForceBodyA.length();
    const float torque = j->feedback.m_appliedTorqueBodyA.length();
    if (force > c.breakForce_ || torque > c.breakTorque_) broken.push_back(j->component);
  }
  for (Joint* c : broken) {
    c->broken_ = true;
    engine_.log().write("physics: " + std::string(c->typeName()) + " on '" + c->object().path() + "' broke");
    removeJoint(*c);
    engine_.destroy(*c);
  }
}

// --- stepping ----------------------------------------------------------------------------

void BulletWorld::preStep(double dt) {
  applyFilterChanges();
  const btScalar h = static_cast<btScalar>(dt);
  for (auto& bp : bodies_) {
    BodyRecord& b = *bp;
    if (b.frozen) continue;
    RigidBody& c = *b.component;
    const Vec3 p = b.object->transform().position();
    const Quat q = b.object->transform().rotation();
    if (!finite(p) || !finite(q)) {
      freeze(b, "was moved to a non-finite pose");
      continue;
    }
    btRigidBody& body = *b.body;
    if (c.kinematic_) {
      body.setWorldTransform(pose(p, q) * comOffset(b.com));
      b.lastPosition = p;
      b.lastRotation = q;
      placeTriggers(b);
      continue;
    }
    if (p != b.lastPosition || q != b.lastRotation) {  // game code moved the object
      b.lastPosition = p;
      b.lastRotation = q;
      body.setCenterOfMassTransform(pose(p, q) * comOffset(b.com));
      b.lastGood = body.getCenterOfMassTransform();
      placeTriggers(b);
    }
    if (!finite(body.getLinearVelocity()) || !finite(body.getAngularVelocity()) ||
        !finite(body.getTotalForce()) || !finite(body.getTotalTorque())) {
      freeze(b, "got a non-finite velocity or force");
      continue;
    }
    b.velocityBefore = body.getLinearVelocity();
    b.spinBefore = body.getAngularVelocity();
    b.centreBefore = body.getCenterOfMassPosition();
    if (c.drag_ > 0) body.setLinearVelocity(body.getLinearVelocity() * (1 / (1 + c.drag_ * h)));
    if (c.angularDrag_ > 0)
      body.setAngularVelocity(body.getAngularVelocity() * (1 / (1 + c.angularDrag_ * h)));
  }
  // Joints are built once their bodies have taken up any move made since they entered the
  // world (a template instantiated and then placed), so their frames match the poses.
  for (auto& j : joints_) tryBuild(*j);
  for (auto& cp : colliders_) {
    ColliderRecord& r = *cp;
    if (r.body || r.waiting || !r.own) continue;
    const Vec3 p = r.object->transform().position();
    const Quat q = r.object->transform().rotation();
    if (p == r.lastPosition && q == r.lastRotation) continue;
    r.lastPosition = p;
    r.lastRotation = q;
    if (!finite(p) || !finite(q)) continue;
    r.own->setWorldTransform(colliderWorldPose(*r.component));
    world_->updateSingleAabb(r.own.get());
  }
}

void BulletWorld::postStep() {
  for (auto& bp : bodies_) {
    BodyRecord& b = *bp;
    if (b.frozen || b.component->kinematic_) continue;
    btRigidBody& body = *b.body;
    const btTransform t = body.getCenterOfMassTransform();
    if (!finite(t) || !finite(body.getLinearVelocity()) || !finite(body.getAngularVelocity())) {
      freeze(b, "got a non-finite pose");
      continue;
    }
    b.lastGood = t;
    const btTransform objPose = t * comOffset(b.com).inverse();
    Transform& tr = b.object->transform();
    tr.setPose(toVec(objPose.getOrigin()), toQuat(objPose.getRotation()));
    b.lastPosition = tr.position();
    b.lastRotation = tr.rotation();
    for (ColliderRecord* trig : b.triggers) trig->own->setWorldTransform(objPose * trig->local);
  }
}

void BulletWorld::step(double dt) {
  preStep(dt);
  const btScalar h = static_cast<btScalar>(dt);
  world_->stepSimulation(h, 1, h);
  postStep();
  breakJoints();
  std::vector<Event> events;
  events.swap(pendingExits_);
  collectContacts(events);
  deliver(events);
}

// --- contacts ----------------------------------------------------------------------------

namespace {
std::shared_ptr<SceneObject> bodyObjectOf(const ColliderRecord& r) {
  return r.body ? r.body->object->shared_from_this() : r.object->shared_from_this();
}
}  // namespace

void BulletWorld::endPairsOf(ColliderRecord& r) {
  auto it = active_.begin();
  while (it != active_.end()) {
    if (it->a != &r && it->b != &r) {
      ++it;
      continue;
    }
    if (it->trigger) {
      Event e;
      e.kind = Event::TriggerExit;
      e.colliderA = it->a->component->shared_from_this();
      e.colliderB = it->b->component->shared_from_this();
      e.objectA = it->a->object->shared_from_this();
      e.objectB = it->b->object->shared_from_this();
      e.bodyObjectA = bodyObjectOf(*it->a);
      e.bodyObjectB = bodyObjectOf(*it->b);
      pendingExits_.push_back(std::move(e));
    }
    it = active_.erase(it);
  }
}

void BulletWorld::collectContacts(std::vector<Event>& events) {
  struct Seen {
    std::uint64_t lo, hi;
    ColliderRecord* a;
    ColliderRecord* b;
    bool begins;
    btScalar distance;
    btVector3 point, normal;  // normal from b towards a
  };
  std::vector<Seen> seen;
  const int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    for (int p = 0; p < n; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      ColliderRecord* a = colliderAt(m->getBody0(), pt.m_index0);
      ColliderRecord* b = colliderAt(m->getBody1(), pt.m_index1);
      if (!a || !b || a == b || !pairAllowed(*a, *b)) continue;
      btVector3 normal = pt.m_normalWorldOnB;
      if (a->id > b->id) {
        std::swap(a, b);
        normal = -normal;
      }
      const btScalar d = pt.getDistance();
      // Touching, or close enough that the solver already pushed them apart.
      const bool touching = d <= kTouchDistance || pt.getAppliedImpulse() > 0;
      seen.push_back({a->id, b->id, a, b, touching, d, pt.getPositionWorldOnB(), normal});
    }
  }
  std::sort(seen.begin(), seen.end(), [](const Seen& x, const Seen& y) {
    return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : x.distance < y.distance;
  });
  std::vector<Seen> unique;
  for (const Seen& s : seen) {
    if (!unique.empty() && unique.back().lo == s.lo && unique.back().hi == s.hi) {
      unique.back().begins = unique.back().begins || s.begins;
      continue;
    }
    unique.push_back(s);
  }

  // How fast each side moved at the point as the step began, before the contact acted.
  auto velocityAt = [](const ColliderRecord& r, const btVector3& point) {
    if (!r.body) return btVector3(0, 0, 0);
    const BodyRecord& b = *r.body;
    return b.velocityBefore + b.spinBefore.cross(point - b.centreBefore);
  };
  auto makeEvent = [&](Event::Kind kind, ColliderRecord& a, ColliderRecord& b) {
    Event e;
    e.kind = kind;
    e.colliderA = a.component->shared_from_this();
    e.colliderB = b.component->shared_from_this();
    e.objectA = a.object->shared_from_this();
    e.objectB = b.object->shared_from_this();
    e.bodyObjectA = bodyObjectOf(a);
    e.bodyObjectB = bodyObjectOf(b);
    return e;
  };
  std::vector<Pair> next;
  std::size_t k = 0;
  for (const Seen& s : unique) {
    while (k < active_.size() && std::make_pair(active_[k].lo, active_[k].hi) < std::make_pair(s.lo, s.hi)) {
      if (active_[k].trigger) events.push_back(makeEvent(Event::TriggerExit, *active_[k].a, *active_[k].b));
      ++k;
    }
    const bool known = k < active_.size() && active_[k].lo == s.lo && active_[k].hi == s.hi;
    if (known) {
      next.push_back(active_[k]);
      ++k;
      continue;
    }
    if (!s.begins) continue;
    const bool trigger = s.a->trigger || s.b->trigger;
    const bool dynamicSide =
        (s.a->body && !s.a->body->component->kinematic_) || (s.b->body && !s.b->body->component->kinematic_);
    next.push_back({s.lo, s.hi, s.a, s.b, trigger});
    if (!trigger && !dynamicSide) continue;
    Event e = makeEvent(trigger ? Event::TriggerEntry : Event::CollisionEntry, *s.a, *s.b);
    e.point = toVec(s.point);
    e.normal = toVec(s.normal);
    e.relativeVelocity = toVec(velocityAt(*s.a, s.point) - velocityAt(*s.b, s.point));
    events.push_back(std::move(e));
  }
  for (; k < active_.size(); ++k)
    if (active_[k].trigger) events.push_back(makeEvent(Event::TriggerExit, *active_[k].a, *active_[k].b));
  active_.swap(next);
}

void BulletWorld::deliver(std::vector<Event>& events) {
  auto handOut = [&](const Event& e, bool forA) {
    Contact contact;
    contact.ownCollider = Handle<Component>(forA ? e.colliderA : e.colliderB);
    contact.otherCollider = Handle<Component>(forA ? e.colliderB : e.colliderA);
    contact.otherObject = Handle<SceneObject>(forA ? e.objectB : e.objectA);
    contact.otherBodyObject = Handle<SceneObject>(forA ? e.bodyObjectB : e.bodyObjectA);
    contact.point = e.point;
    contact.normal = forA ? e.normal : -e.normal;
    contact.relativeVelocity = forA ? e.relativeVelocity : -e.relativeVelocity;
    const SceneObject* own = (forA ? e.objectA : e.objectB).get();
    const SceneObject* ownBody = (forA ? e.bodyObjectA : e.bodyObjectB).get();
    const std::size_t receivers = ownBody == own ? 1 : 2;
    for (std::size_t i = 0; i < receivers; ++i) {
      const SceneObject* receiver = i == 0 ? own : ownBody;
      const auto components = receiver->components();  // hooks may add or remove some
      for (const auto& comp : components) {
        if (!comp->isLive() || comp->markedForDestroy()) continue;
        switch (e.kind) {
          case Event::TriggerEntry:
            engine_.guarded(*comp, "trigger entry", [&] { comp->onTriggerEntry(contact); });
            break;
          case Event::TriggerExit:
            engine_.guarded(*comp, "trigger exit", [&] { comp->onTriggerExit(contact); });
            break;
          case Event::CollisionEntry:
            engine_.guarded(*comp, "collision entry", [&] { comp->onCollisionEntry(contact); });
            break;
        }
      }
    }
  };
  for (const Event& e : events) {
    handOut(e, true);
    handOut(e, false);
  }
}

// --- ray casts ---------------------------------------------------------------------------

namespace {
// Whether a point (in the collider's own frame) lies inside its shape.
bool inside(const ShapeSpec& s, const btVector3& p) {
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
      q[s.axis] -= std::clamp(along(s.axis), -s.halfHeight, s.halfHeight);
      return q.length() <= s.radius;
    }
    case ShapeSpec::Kind::Cylinder:
      return std::fabs(along(s.axis)) <= s.halfHeight && across(s.axis) <= s.radius;
    case ShapeSpec::Kind::Mesh:
      return false;
  }
  return false;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(const BulletWorld& w, const btVector3& from, std::uint32_t mask, bool triggers)
      : world(w), origin(from), layerMask(mask), hitTriggers(triggers) {}

  bool accepts(const ColliderRecord& c) const {
    if (!(layerMask & (1u << c.layer))) return false;
    if (c.trigger && !hitTriggers) return false;
    return true;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kColliderObject)
      return accepts(*static_cast<const ColliderRecord*>(o->getUserPointer()));
    if (o->getUserIndex() != kBodyObject) return false;
    for (const ColliderRecord* s : static_cast<const BodyRecord*>(o->getUserPointer())->solids)
      if (accepts(*s)) return true;
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int child = -1;
    if (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1)
      child = r.m_localShapeInfo->m_triangleIndex;
    ColliderRecord* c = world.colliderAt(r.m_collisionObject, child);
    if (!c || !accepts(*c)) return m_closestHitFraction;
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
  if (!(len > 0) || !finite(origin) || !(maxDistance > 0)) return std::nullopt;
  const float reach = std::min(maxDistance, kLongRay);
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + direction / len * reach);
  RayCallback cb(*this, from, layerMask, hitTriggers);
  world_->rayTest(from, to, cb);
  if (!cb.hit) return std::nullopt;
  RayHit hit;
  hit.collider = cb.hit->component->handleAs<Collider>();
  if (cb.hit->body) hit.body = cb.hit->body->component->handleAs<RigidBody>();
  hit.distance = cb.m_closestHitFraction * reach;
  hit.point = origin + direction / len * hit.distance;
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
        const btScalar round = s.kind == ShapeSpec::Kind::Capsule
                                   ? s.radius
                                   : s.radius * std::sqrt(std::max<btScalar>(0, 1 - a * a));
        ext[i] = s.halfHeight * a + round;
      }
      break;
    case ShapeSpec::Kind::Mesh: {
      btVector3 lo, hi;
      c.shape->getAabb(t, lo, hi);
      return Bounds{toVec(lo), toVec(hi)};
    }
  }
  return Bounds{toVec(t.getOrigin() - ext), toVec(t.getOrigin() + ext)};
}

}  // namespace stuntline::detail
