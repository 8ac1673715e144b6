// The physics world's joints: hinge and six-axis constraints built once both bodies are in
// the world and have taken up their poses, their frames kept when a centre of mass moves,
// and the break that ends a joint whose load passes its limits.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletMath.hpp"
#include "platform/physics/BulletWorld.hpp"

namespace stuntline::detail {

// Only records the joint; tryBuild makes the constraint once the bodies it needs have records.
std::weak_ptr<JointRecord> BulletWorld::addJoint(Joint& j) {
  auto rec = std::make_shared<JointRecord>();
  rec->component = &j;
  joints_.push_back(rec);
  return rec;
}

void BulletWorld::removeJoint(JointRecord& r) {
  // The constraint leaves the world before its record, which owns it, is destroyed.
  unbuild(r);
  joints_.erase(std::find_if(joints_.begin(), joints_.end(), [&](const auto& x) { return x.get() == &r; }));
}

void BulletWorld::refreshJoint(JointRecord& r) { unbuild(r); }

// Does nothing without a constraint, so it can be called at any time. The frames stay known, so a
// joint built again keeps the rest pose of its first build rather than the bodies' present one.
void BulletWorld::unbuild(JointRecord& j) {
  if (!j.constraint) return;
  world_->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
}

// removeBody calls this first, so no constraint is left pointing at a body that is gone. The
// joints' records stay and can be built again.
void BulletWorld::detachJoints(BodyRecord& b) {
  for (auto& j : joints_)
    if (j->a == &b || j->b == &b) unbuild(*j);
}

namespace {
// A frame whose `primary` axis (0 x, 2 z) points along `axis`, its x or y along `secondary`.
btMatrix3x3 frameBasis(const Vec3& axis, const Vec3& secondary, int primary) {
  btVector3 a = toBt(axis);
  // An axis too short to normalise is replaced by x.
  if (a.length2() < 1e-12f) a = btVector3(1, 0, 0);
  a.normalize();
  btVector3 s = toBt(secondary);
  // Takes away the part of secondary that lies along the axis, leaving it perpendicular.
  s -= a * a.dot(s);
  if (s.length2() < 1e-12f) {
    // The two were parallel, so another direction is used: x, or y if the axis is itself close to
    // x. A hinge about y ends up with x = (1, 0, 0), y = (0, 0, -1) and z = (0, 1, 0).
    btVector3 other = std::fabs(a.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 1, 0);
    s = other - a * a.dot(other);
  }
  s.normalize();
  const btVector3 t = a.cross(s);
  if (primary == 0)  // x = axis, y = secondary, z = x × y
    return btMatrix3x3(a.x(), s.x(), t.x(), a.y(), s.y(), t.y(), a.z(), s.z(), t.z());
  // z = axis, x = secondary, y = z × x
  const btVector3 y = a.cross(s);
  // The constructor takes rows, so the three axes are written down the columns.
  return btMatrix3x3(s.x(), y.x(), a.x(), s.y(), y.y(), a.y(), s.z(), y.z(), a.z());
}
}  // namespace

// Returns quietly while something is missing, and can simply be called again: the joint must be
// live and unbroken, and each body it names must have a record. A joint from a body to itself is
// not built.
void BulletWorld::tryBuild(JointRecord& j) {
  if (j.constraint) return;
  Joint& c = *j.component;
  if (!c.isLive() || c.broken()) return;
  BodyRecord* a = recordOf(c.object().getComponent<RigidBody>().tryGet());
  if (!a) return;
  BodyRecord* b = nullptr;
  if (!c.connectedToWorld()) {
    const RigidBody* other = c.connectedBody().tryGet();
    b = other ? recordOf(other) : nullptr;
    if (!b || b == a) return;
  }
  // The frames are relative to the objects' poses, not their centres of mass; the offset is added
  // further down, so a moved centre never changes the stored frames.
  const btTransform objA = pose(a->lastPosition, a->lastRotation);
  if (!j.framesKnown) {
    const Transform& t = c.object().transform();
    // Through the world and back, so the object's scale counts in the anchor although the body's
    // frame has none.
    const btVector3 anchorWorld = toBt(t.transformPoint(c.anchor()));
    const btVector3 anchorLocal = objA.inverse() * anchorWorld;
    const auto* cj = dynamic_cast<const ConfigurableJoint*>(&c);
    // Bullet's hinge turns about the z axis of its frames, so a hinge puts its axis there; the
    // six-axis joint has its main axis on x.
    const btMatrix3x3 basis =
        cj ? frameBasis(c.axis(), cj->secondaryAxis(), 0) : frameBasis(c.axis(), Vec3(0, 1, 0), 2);
    j.frameA = btTransform(basis, anchorLocal);
    const btTransform world = objA * j.frameA;
    // Both frames describe the same place at this moment, which makes the present pose the joint's
    // zero. Without a second body the frame stays in world space, as the fixed body sits at the
    // origin.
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
      // Equal limits of 0 lock an axis, which is what Locked leaves in place.
      float lo = 0, hi = 0;
      switch (cj->motion(axis)) {
        case JointMotion::Locked:
          break;
        case JointMotion::Free:
          // Bullet reads a lower limit above the upper one as no limit.
          lo = 1;
          hi = -1;
          break;
        case JointMotion::Limited:
          if (axis < 3) {
            lo = -cj->linearLimit();
            hi = cj->linearLimit();
          } else if (axis == 3) {
            // Axes 0 to 2 are distances and 3 to 5 angles in radians. Only the first angle has
            // separate ends: -30 and 45 degrees become about -0.52 and 0.79.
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
        // The spring pulls towards 0, the pose in which the two frames met.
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
  // Bullet writes the joint's load here after solving, and breakJoints reads it. The record stays
  // at one address on the heap, so the pointer holds as long as the constraint.
  j.constraint->setJointFeedback(&j.feedback);
  j.constraint->enableFeedback(true);
  // The true turns off collisions between the two joined bodies, which often overlap at the joint.
  world_->addConstraint(j.constraint.get(), true);
}

// Constraint frames are measured from the centre of mass, so they are set again whenever it moves;
// otherwise the anchor would shift with it. Joints not built yet need nothing, as tryBuild uses
// the current centres.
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

// Compares the load on the first body with the limits. Reaching a limit exactly does not break the
// joint, and an infinite limit never does.
void BulletWorld::breakJoints() {
  std::vector<Joint*> broken;
  for (auto& j : joints_) {
    if (!j->constraint) continue;
    const Joint& c = *j->component;
    const float force = j->feedback.m_appliedForceBodyA.length();
    const float torque = j->feedback.m_appliedTorqueBodyA.length();
    if (force > c.breakForce() || torque > c.breakTorque()) broken.push_back(j->component);
  }
  // Done after the loop, so that breakOff may change the joint list without upsetting the
  // iteration.
  for (Joint* c : broken) c->breakOff();
}

}  // namespace stuntline::detail
