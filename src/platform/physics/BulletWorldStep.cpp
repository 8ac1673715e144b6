// The physics world's step and its contact events: game-side moves taken up before Bullet
// steps, poses written back after it, then the touching pairs compared with the last
// step's to report trigger entry and exit and collision entry to the components.
#include <algorithm>

#include "platform/physics/BulletMath.hpp"
#include "platform/physics/BulletWorld.hpp"

namespace stuntline::detail {

namespace {
// Two colliders closer than this count as touching when a pair begins.
constexpr btScalar kTouchDistance = 0.01f;
}  // namespace

// Pushes game-side state into Bullet in a fixed order: filter changes, bodies, joints, then static
// colliders. The velocity and centre snapshots taken here are what collectContacts later measures
// impact speed from.
void BulletWorld::preStep(double dt) {
  applyFilterChanges();
  const btScalar h = static_cast<btScalar>(dt);
  for (auto& bp : bodies_) {
    BodyRecord& b = *bp;
    if (b.frozen) continue;
    const RigidBody& c = *b.component;
    const Vec3 p = b.object->transform().position();
    const Quat q = b.object->transform().rotation();
    // Tested before the pose comparison below, because NaN differs from everything and would
    // otherwise be taken for a move and handed to Bullet.
    if (!finite(p) || !finite(q)) {
      freeze(b, "was moved to a non-finite pose");
      continue;
    }
    btRigidBody& body = *b.body;
    // A kinematic body gets its pose written at every step, moved or not, and skips the drag and
    // the velocity snapshot below.
    if (c.isKinematic()) {
      body.setWorldTransform(pose(p, q) * comOffset(b.com));
      b.lastPosition = p;
      b.lastRotation = q;
      placeTriggers(b);
      continue;
    }
    // Exact comparison works here because postStep stores the pose it has just written to the
    // transform. Any difference at this point therefore came from outside the step.
    if (p != b.lastPosition || q != b.lastRotation) {  // game code moved the object
      b.lastPosition = p;
      b.lastRotation = q;
      // The object's origin is shifted to the centre of mass, which is the frame Bullet simulates
      // in; postStep applies the inverse on the way back.
      body.setCenterOfMassTransform(pose(p, q) * comOffset(b.com));
      b.lastGood = body.getCenterOfMassTransform();
      placeTriggers(b);
    }
    if (!finite(body.getLinearVelocity()) || !finite(body.getAngularVelocity()) ||
        !finite(body.getTotalForce()) || !finite(body.getTotalTorque())) {
      freeze(b, "got a non-finite velocity or force");
      continue;
    }
    // Taken before drag and before the solver runs. After the step the body's own velocity already
    // contains the bounce, so it could no longer tell how hard the sides met.
    b.velocityBefore = body.getLinearVelocity();
    b.spinBefore = body.getAngularVelocity();
    b.centreBefore = body.getCenterOfMassPosition();
    // Dividing by 1 + drag * h keeps the factor between 0 and 1 however large the drag is, so drag
    // can slow a body but not reverse it. With drag 2 and a step of 0.02 the factor is 1 / 1.04,
    // about 0.96.
    if (c.drag() > 0) body.setLinearVelocity(body.getLinearVelocity() * (1 / (1 + c.drag() * h)));
    if (c.angularDrag() > 0)
      body.setAngularVelocity(body.getAngularVelocity() * (1 / (1 + c.angularDrag() * h)));
  }
  // Joints are built once their bodies have taken up any move made since they entered the
  // world (a template instantiated and then placed), so their frames match the poses.
  for (auto& j : joints_) tryBuild(*j);
  for (auto& cp : colliders_) {
    ColliderRecord& r = *cp;
    // Colliders on a body are placed through that body; this loop is for static ones that have
    // their own Bullet object.
    if (r.body || r.waiting || !r.own) continue;
    const Vec3 p = r.object->transform().position();
    const Quat q = r.object->transform().rotation();
    if (p == r.lastPosition && q == r.lastRotation) continue;
    r.lastPosition = p;
    r.lastRotation = q;
    // The odd pose is remembered but not passed on, so the collider stays at its last finite place
    // until the transform becomes finite again.
    if (!finite(p) || !finite(q)) continue;
    r.own->setWorldTransform(colliderWorldPose(*r.component));
    // Setting the transform alone leaves the old broadphase box in place, and pairs would be
    // looked for where the collider used to be.
    world_->updateSingleAabb(r.own.get());
  }
}

// Copies simulated poses to the transforms of dynamic bodies. Kinematic and frozen ones are
// skipped, since their transforms are not driven by the simulation.
void BulletWorld::postStep() {
  for (auto& bp : bodies_) {
    BodyRecord& b = *bp;
    if (b.frozen || b.component->isKinematic()) continue;
    btRigidBody& body = *b.body;
    const btTransform t = body.getCenterOfMassTransform();
    // Comes before lastGood is overwritten, so that field keeps the last finite pose when freeze
    // is called.
    if (!finite(t) || !finite(body.getLinearVelocity()) || !finite(body.getAngularVelocity())) {
      freeze(b, "got a non-finite pose");
      continue;
    }
    b.lastGood = t;
    const btTransform objPose = t * comOffset(b.com).inverse();
    Transform& tr = b.object->transform();
    tr.setPose(toVec(objPose.getOrigin()), toQuat(objPose.getRotation()));
    // Read back from the transform rather than copied from objPose, so that any rounding in
    // setPose does not look like a game-side move at the next preStep.
    b.lastPosition = tr.position();
    b.lastRotation = tr.rotation();
    // Trigger shapes are separate Bullet objects that the solver does not carry along, so they are
    // placed from the object's pose by hand.
    for (ColliderRecord* trig : b.triggers) trig->own->setWorldTransform(objPose * trig->local);
  }
}

void BulletWorld::step(double dt) {
  preStep(dt);
  const btScalar h = static_cast<btScalar>(dt);
  // With one substep allowed and a fixed step equal to h, Bullet advances by exactly h and does
  // not interpolate.
  world_->stepSimulation(h, 1, h);
  postStep();
  breakJoints();
  std::vector<Event> events;
  // Exits queued by endPairsOf since the last step go out first. Swapping leaves the queue empty,
  // so exits queued by a hook during deliver wait for the next step.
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

// Drops the pairs that name this record, since active_ holds plain pointers to it. Trigger pairs
// leave an exit event that owns its components and objects, so it can outlive the record; other
// pairs end silently. Erasing in place keeps active_ sorted, which collectContacts relies on.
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

// Reduces all contact points to one entry per collider pair, then walks that sorted list alongside
// the sorted active_ list. If active_ holds (1,2) and (1,4) and this step sees (1,4) and (2,3),
// then (1,2) ends, (1,4) carries on and (2,3) may begin.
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
      // The lower id always becomes a, so a pair has one key whichever order Bullet lists it in.
      // The normal must flip with the swap to keep pointing from b towards a.
      if (a->id > b->id) {
        std::swap(a, b);
        normal = -normal;
      }
      const btScalar d = pt.getDistance();
      // Touching, or close enough that the solver already pushed them apart.
      const bool touching = d <= kTouchDistance || pt.getAppliedImpulse() > 0;
      // Points that are not touching are kept too: they cannot begin a pair, but they keep a known
      // one alive, so a small gap does not cause an exit and a new entry.
      seen.push_back({a->id, b->id, a, b, touching, d, pt.getPositionWorldOnB(), normal});
    }
  }
  // Within a pair the smallest distance, meaning the deepest point, comes first and supplies the
  // reported point and normal.
  std::sort(seen.begin(), seen.end(), [](const Seen& x, const Seen& y) {
    return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : x.distance < y.distance;
  });
  std::vector<Seen> unique;
  for (const Seen& s : seen) {
    if (!unique.empty() && unique.back().lo == s.lo && unique.back().hi == s.hi) {
      // A later point can be the one that counts as touching. With 0.015 and no impulse, then
      // 0.018 with an impulse, the pair begins but reports the first point.
      unique.back().begins = unique.back().begins || s.begins;
      continue;
    }
    unique.push_back(s);
  }

  // How fast each side moved at the point as the step began, before the contact acted.
  auto velocityAt = [](const ColliderRecord& r, const btVector3& point) {
    if (!r.body) return btVector3(0, 0, 0);
    const BodyRecord& b = *r.body;
    // Linear velocity plus spin crossed with the arm from the centre. A spin of 2 about z with an
    // arm of 3 along x adds 6 along y.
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
      // The old entry is carried over whole, including the trigger flag it began with.
      next.push_back(active_[k]);
      ++k;
      continue;
    }
    if (!s.begins) continue;
    const bool trigger = s.a->trigger || s.b->trigger;
    const bool dynamicSide = (s.a->body && !s.a->body->component->isKinematic()) ||
                             (s.b->body && !s.b->body->component->isKinematic());
    next.push_back({s.lo, s.hi, s.a, s.b, trigger});
    // The pair is recorded even when neither side is dynamic, but such a contact sends no
    // collision entry.
    if (!trigger && !dynamicSide) continue;
    Event e = makeEvent(trigger ? Event::TriggerEntry : Event::CollisionEntry, *s.a, *s.b);
    e.point = toVec(s.point);
    e.normal = toVec(s.normal);
    e.relativeVelocity = toVec(velocityAt(*s.a, s.point) - velocityAt(*s.b, s.point));
    events.push_back(std::move(e));
  }
  // Active pairs beyond the last one seen have ended as well.
  for (; k < active_.size(); ++k)
    if (active_[k].trigger) events.push_back(makeEvent(Event::TriggerExit, *active_[k].a, *active_[k].b));
  active_.swap(next);
}

// Tells both sides of each event, with normal and relative velocity negated for b so that each
// receiver sees them from its own side.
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
    // When the collider sits on a child of its body's object, both objects are told; when they are
    // the same object, it is told once.
    const std::size_t receivers = ownBody == own ? 1 : 2;
    for (std::size_t i = 0; i < receivers; ++i) {
      const SceneObject* receiver = i == 0 ? own : ownBody;
      const auto components = receiver->components();  // hooks may add or remove some
      for (const auto& comp : components) {
        // Checked just before each call, because a hook run earlier in this loop may have disabled
        // or destroyed this component.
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

}  // namespace stuntline::detail
