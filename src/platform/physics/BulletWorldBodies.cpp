// The physics world's rigid bodies: entering and leaving the world, the shape, centre of
// mass and inertia built from their solids, their settings, teleports and the freeze that
// stops a body whose pose went bad.
#include <algorithm>
#include <cmath>

#include "platform/physics/BulletMath.hpp"
#include "platform/physics/BulletWorld.hpp"

namespace stuntline::detail {

// Keeps one Bullet body per RigidBody component in step with the scene. addBody claims the
// colliders the component owns and hands over to rebuildBody, which works out shape, centre of
// mass and inertia and puts the body into the world; removeBody gives the colliders back. Bullet's
// pose is that of the centre of mass, so the object's pose is got by taking the offset b.com off
// again. rebuildBody places the body from lastPosition and lastRotation, so whoever calls it
// writes those first. Settings go through applySettings, which also keeps a frozen body still.
BodyRecord* BulletWorld::recordOf(const RigidBody* c) const {
  for (const auto& b : bodies_)
    if (b->component == c) return b.get();
  return nullptr;
}

std::weak_ptr<BodyRecord> BulletWorld::addBody(RigidBody& c) {
  renewIfEmpty();
  used_ = true;
  auto rec = std::make_shared<BodyRecord>();
  BodyRecord& b = *rec;
  b.component = &c;
  b.object = &c.object();
  b.empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(c.mass(), nullptr, b.empty.get(), btVector3(1, 1, 1));
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b);
  b.body->setUserIndex(kBodyObject);
  b.body->setActivationState(DISABLE_DEACTIVATION);
  // Without this flag Bullet would overwrite the body's own gravity with the world's as the body
  // is added; applySettings decides it per body.
  b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.body->setDamping(0, 0);
  // Parents before children, so a child body's pose is written after its parent's.
  auto at = std::upper_bound(
      bodies_.begin(), bodies_.end(), b.object->creationOrder(),
      [](std::uint64_t order, const auto& other) { return order < other->object->creationOrder(); });
  bodies_.insert(at, rec);
  // Colliders that were static or waiting and now belong to this body.
  for (auto& col : colliders_)
    if (ownerOf(*col->component, nullptr) == &c && col->body != &b) {
      // Done while col->body still names the old owner, so a body that had it as a solid is
      // rebuilt without it.
      leaveWorld(*col);
      col->body = &b;
      col->waiting = true;
      if (col->trigger)
        b.triggers.push_back(col.get());
      else
        b.solids.push_back(col.get());
    }
  // Ids survive a refresh, which moves a record to the end of colliders_, so sorting by id keeps
  // the order of the solids, and with it which one gives friction, independent of refreshes.
  auto byId = [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; };
  std::sort(b.solids.begin(), b.solids.end(), byId);
  // Emptied first because enterOnBody adds each trigger to b.triggers itself. They enter after
  // rebuildBody, since their local pose is measured from the body's finished pose.
  std::vector<ColliderRecord*> triggers;
  triggers.swap(b.triggers);
  std::sort(triggers.begin(), triggers.end(), byId);
  b.lastPosition = b.object->transform().position();
  b.lastRotation = b.object->transform().rotation();
  rebuildBody(b);
  b.body->setLinearVelocity(toBt(c.startVelocity()));
  b.body->setAngularVelocity(toBt(c.startAngularVelocity()));
  for (ColliderRecord* t : triggers) enterOnBody(*t, b);
  return rec;
}

void BulletWorld::removeBody(BodyRecord& b) {
  const RigidBody* c = b.component;
  detachJoints(b);
  // Stops leaveWorld from rebuilding the body once per solid. The list below is a copy because
  // leaveWorld erases from b.solids and b.triggers.
  b.leaving = true;
  std::vector<ColliderRecord*> members = b.solids;
  members.insert(members.end(), b.triggers.begin(), b.triggers.end());
  for (ColliderRecord* m : members) leaveWorld(*m);
  world_->removeRigidBody(b.body.get());
  auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](const auto& x) { return x.get() == &b; });
  const std::shared_ptr<BodyRecord> gone = std::move(*it);  // kept until its members are placed again
  bodies_.erase(it);
  // Members still live find their place again: another body, or static.
  for (ColliderRecord* m : members) {
    m->body = nullptr;
    m->waiting = false;
    // The component may still sit on its object, so it is passed as excluded; otherwise ownerOf
    // would find the departing body again.
    if (m->component->isLive()) placeCollider(*m, c);
  }
}

// Shapes, centre of mass and inertia from the solids, then back into the world.
void BulletWorld::rebuildBody(BodyRecord& b, std::optional<Vec3> centre) {
  btRigidBody& body = *b.body;
  if (body.isInWorld()) world_->removeRigidBody(&body);
  // The empty shape stands in while the real one is replaced, and oldCompound lives to the end of
  // the call. Moving it out also leaves b.compound null, which colliderAt reads as "the single
  // solid is used directly".
  body.setCollisionShape(b.empty.get());
  const std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
  const btTransform objPose = pose(b.lastPosition, b.lastRotation);
  const btTransform objInv = objPose.inverse();
  float totalVolume = 0;
  btVector3 weighted(0, 0, 0);
  for (ColliderRecord* s : b.solids) {
    s->local = objInv * colliderWorldPose(*s->component);
    // The floor keeps the divisions below defined when volumes are zero: two such solids share the
    // mass equally. Volumes 3 and 1 at x = 0 and x = 2 give a centre at x = 0.5.
    const float v = std::max(s->outline.volume(), 1e-9f);
    totalVolume += v;
    weighted += s->local.getOrigin() * v;
  }
  b.autoCom = totalVolume > 0 ? toVec(weighted / totalVolume) : Vec3(0, 0, 0);
  const RigidBody& c = *b.component;
  b.com = centre ? *centre : c.automaticCentreOfMass() ? b.autoCom : c.givenCentreOfMass();
  // Inertia about the automatic centre: each solid's own, turned into the body frame, plus
  // its offset (parallel axes); off-diagonal terms are left out.
  btVector3 inertia(0, 0, 0);
  const float mass = c.mass();
  for (ColliderRecord* s : b.solids) {
    // Mass is shared out by volume: 200 over volumes 3 and 1 gives 150 and 50.
    const float m = mass * std::max(s->outline.volume(), 1e-9f) / totalVolume;
    btVector3 own;
    s->shape->calculateLocalInertia(m, own);
    const btMatrix3x3 r = s->local.getBasis();
    // R * diag(own) * R transposed: a quarter turn about Z makes (1, 2, 3) into (2, 1, 3).
    const btMatrix3x3 turned = r.scaled(own) * r.transpose();
    // Measured from autoCom, not b.com, so shifting the centre by hand leaves the inertia alone.
    // Masses 150 and 50 at x offsets -0.5 and 1.5 add 37.5 + 112.5 = 150 about Y and Z, and
    // nothing about X.
    const btVector3 d = s->local.getOrigin() - toBt(b.autoCom);
    inertia += btVector3(turned[0][0] + m * (d.y() * d.y() + d.z() * d.z()),
                         turned[1][1] + m * (d.x() * d.x() + d.z() * d.z()),
                         turned[2][2] + m * (d.x() * d.x() + d.y() * d.y()));
  }
  if (b.solids.empty()) inertia = btVector3(1, 1, 1) * (mass / 6);
  b.inertia = inertia;

  // The comparison is exact, so a rounding leftover in the solid's local pose leads to a compound
  // with one child.
  const bool direct =
      b.solids.size() == 1 && (comOffset(b.com).inverse() * b.solids[0]->local) == btTransform::getIdentity();
  if (b.solids.empty()) {
    body.setCollisionShape(b.empty.get());
  } else if (direct) {
    body.setCollisionShape(b.solids[0]->shape.get());
  } else {
    // Children go in by the order of b.solids; colliderAt and setCentreOfMass use the child index
    // to look up the solid.
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
    for (ColliderRecord* s : b.solids)
      b.compound->addChildShape(comOffset(b.com).inverse() * s->local, s->shape.get());
    body.setCollisionShape(b.compound.get());
  }
  for (ColliderRecord* s : b.solids) s->waiting = false;
  const btTransform t = objPose * comOffset(b.com);
  body.setCenterOfMassTransform(t);
  // A freeze before the next step then has a pose to go back to that fits the new centre.
  b.lastGood = t;
  // One Bullet body has one friction and one bounciness, so the first solid's values count for all
  // of them.
  if (!b.solids.empty()) {
    body.setFriction(b.solids[0]->component->friction());
    body.setRestitution(b.solids[0]->component->bounciness());
  }
  // Must come before addRigidBody: Bullet decides by the flags at that moment whether the body
  // joins its list of non-static bodies.
  applySettings(b);
  world_->addRigidBody(&body);
  pointFilterNeeded_ = pointFilterNeeded_ || b.solids.size() > 1;
  // Bullet measures constraint frames from the centre of mass, which may just have moved.
  updateJointFrames(b);
}

void BulletWorld::applySettings(BodyRecord& b) {
  const RigidBody& c = *b.component;
  btRigidBody& body = *b.body;
  // Kinematic and frozen bodies are treated alike: zero mass, so contacts cannot push them, and no
  // gravity. A frozen body stays so even when its component turns non-kinematic.
  const bool still = c.isKinematic() || b.frozen;
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
  if (still) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  if (still) {
    body.setMassProps(0, btVector3(0, 0, 0));
  } else {
    body.setMassProps(c.mass(), b.inertia);
  }
  body.updateInertiaTensor();
  const int k = c.constraints();
  // A factor of 0 blocks that world axis: freezing X alone gives (0, 1, 1).
  body.setLinearFactor(btVector3(k & Freeze::kPositionX ? 0 : 1, k & Freeze::kPositionY ? 0 : 1,
                                 k & Freeze::kPositionZ ? 0 : 1));
  body.setAngularFactor(btVector3(k & Freeze::kRotationX ? 0 : 1, k & Freeze::kRotationY ? 0 : 1,
                                  k & Freeze::kRotationZ ? 0 : 1));
  // Set after the mass, because Bullet turns the acceleration into a force with the mass it has by
  // then.
  body.setGravity(c.useGravity() && !still ? toBt(gravity_) : btVector3(0, 0, 0));
  body.activate(true);
}

void BulletWorld::bodySettingsChanged(BodyRecord& b) { applySettings(b); }

void BulletWorld::kinematicChanged(BodyRecord& b) {
  // Taken out and added again so that Bullet files the body by its new flags.
  world_->removeRigidBody(b.body.get());
  applySettings(b);
  if (!b.component->isKinematic()) {
    // A body released from kinematic control starts from rest, not with velocity left from being
    // moved about.
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  }
  world_->addRigidBody(b.body.get());
}

void BulletWorld::setCentreOfMass(BodyRecord& b, const Vec3& local) {
  const Vec3 old = b.com;
  if (local == old) return;
  btRigidBody& body = *b.body;
  // The object must stay where it is while the centre moves inside it, so its pose is worked out
  // with the old offset before anything changes.
  const btTransform objPose = body.getCenterOfMassTransform() * comOffset(old).inverse();
  if (!b.compound) {  // first move off the single solid's centre: needs a compound
    b.com = local;
    const btVector3 v = body.getLinearVelocity(), w = body.getAngularVelocity();
    b.lastPosition = toVec(objPose.getOrigin());
    b.lastRotation = toQuat(objPose.getRotation());
    rebuildBody(b, local);
    // The new centre is another point of the same spinning body, so its velocity differs by w x
    // offset: spin 2 about Z and a shift of 0.5 along X add 1 along Y.
    body.setLinearVelocity(v + w.cross(objPose.getBasis() * toBt(local - old)));
    body.setAngularVelocity(w);
    return;
  }
  b.com = local;
  // With a compound in place, shifting its children is enough and the body never leaves the world.
  // The false puts off the bounds, which are recalculated once after the loop.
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
  // Read back from the transform, so the stored pose is what the object reports after setPose.
  // Velocities are left as they were.
  b.lastPosition = b.object->transform().position();
  b.lastRotation = b.object->transform().rotation();
  const btTransform t = pose(b.lastPosition, b.lastRotation) * comOffset(b.com);
  b.body->setCenterOfMassTransform(t);
  // A later freeze must not throw the body back to where it was before the teleport.
  b.lastGood = t;
  b.body->activate(true);
  placeTriggers(b);
}

// Triggers are Bullet objects of their own, so they follow only when placed here. Each must
// already have its own object, as enterOnBody gives it.
void BulletWorld::placeTriggers(BodyRecord& b) {
  const btTransform objPose = b.body->getCenterOfMassTransform() * comOffset(b.com).inverse();
  for (ColliderRecord* t : b.triggers) t->own->setWorldTransform(objPose * t->local);
}

void BulletWorld::freeze(BodyRecord& b, const std::string& why) {
  if (b.frozen) return;
  // Set before applySettings, which reads it to make the body immovable. The early return above
  // keeps the log to one line per record.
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
  // The scene object goes back too, so it does not keep the bad pose.
  b.object->transform().setPose(toVec(objPose.getOrigin()), toQuat(objPose.getRotation()));
  b.lastPosition = b.object->transform().position();
  b.lastRotation = b.object->transform().rotation();
}

}  // namespace stuntline::detail
