// The physics world's setup: Bullet's parts with the hooks the world plants in them (the
// spin cap, the contact-point filter, the broadphase filter), teardown, gravity and counts.
// Bodies, colliders, filtering, joints, stepping and queries each have a file of their own.
#include "platform/physics/BulletWorld.hpp"

#include <algorithm>

#include "platform/physics/BulletMath.hpp"

namespace stuntline::detail {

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

namespace {

// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, about 4 MB
// written through when the world is made; a ride has a few dozen touching pairs at a time.
// Past the pool Bullet takes them from the heap, so the smaller pools cost nothing but
// the unused pages.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

}  // namespace

BulletWorld::BulletWorld(Engine& engine) : engine_(engine) { build(); }

void BulletWorld::build() {
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_ = std::make_unique<btDefaultCollisionConfiguration>(poolSizes());
  dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<Dynamics>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(toBt(gravity_));
  if (!filter_) filter_ = std::make_unique<Filter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

void BulletWorld::renewIfEmpty() {
  // A world left empty (between one scene and the next) starts afresh: Bullet's broadphase
  // tree, pair cache and manifold pool keep the shape of all that was ever in them, and the
  // order they hand out pairs in follows it; and the layer-pair matrix is the scene's (the
  // bike sets it on its first frame, after its colliders have entered, so a matrix kept from
  // the last scene would have them enter differently). So a level plays the same, bit for
  // bit, whatever was played before it in the same run. Trigger exits still to be told
  // (a scene unloaded while the bike stood in a trigger) hold no part of Bullet: they are
  // told at the next step as ever, and do not keep the old world.
  if (!used_ || !bodies_.empty() || !colliders_.empty() || !joints_.empty()) return;
  build();
  active_.clear();
  layerIgnores_ = {};
  if (ids_.empty()) nextId_ = 1;
  used_ = false;
}

// The components' references to their records read empty once the records go with the
// world's lists.
BulletWorld::~BulletWorld() {
  for (auto& j : joints_) unbuild(*j);
  for (auto& b : bodies_) b->leaving = true;
  for (auto& c : colliders_) leaveWorld(*c);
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

}  // namespace stuntline::detail
