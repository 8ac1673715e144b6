/*
 * Holds a rigid body's settings and passes changes on to the physics world while the body is in
 * it. Becoming live obtains a record from the world, kept only as a weak pointer; becoming dormant
 * or being destroyed asks the world to remove it. Many methods therefore have two paths: with a
 * record they act on the Bullet body or notify the world, without one they read or change the
 * stored fields. Forces have no stored form and are dropped when there is no record.
 */
#include "platform/physics/RigidBody.hpp"

#include <cmath>

#include "core/Engine.hpp"
#include "platform/physics/BulletMath.hpp"
#include "platform/physics/BulletWorld.hpp"
#include "platform/physics/PhysicsWorld.hpp"

namespace stuntline {

using detail::toBt;
using detail::toVec;

// The scene's "velocity" and "angularVelocity" fill the start values, not a live speed. Giving
// "centreOfMass" does not by itself clear "automaticCentreOfMass", whereas setCentreOfMass does.
void RigidBody::describe(FieldList<RigidBody>& f) {
  f.field("mass", &RigidBody::mass_)
      .field("drag", &RigidBody::drag_)
      .field("angularDrag", &RigidBody::angularDrag_)
      .field("useGravity", &RigidBody::useGravity_)
      .field("isKinematic", &RigidBody::kinematic_)
      .field("constraints", &RigidBody::constraints_)
      .field("maxAngularVelocity", &RigidBody::maxAngularVelocity_)
      .field("automaticCentreOfMass", &RigidBody::automaticCentreOfMass_)
      .field("centreOfMass", &RigidBody::centreOfMass_)
      .field("velocity", &RigidBody::initialVelocity_)
      .field("angularVelocity", &RigidBody::initialAngularVelocity_);
}

namespace {
// What a body in this game can sensibly have: beyond these the solver loses precision.
constexpr float kMaxMass = 1e6f;  // kg
constexpr float kMaxDrag = 1e3f;
constexpr float kMaxSpeed = 1e4f;  // m/s, and rad/s for spin

// False for NaN as well, since every comparison with NaN fails; validate relies on this to turn
// down non-finite vectors.
bool within(const Vec3& v, float bound) {
  return std::abs(v.x) <= bound && std::abs(v.y) <= bound && std::abs(v.z) <= bound;
}
}  // namespace

// Returns the first fault found, or nullopt when all fields pass. The range tests are written as
// !(x >= low) rather than x < low so that NaN is reported as a fault instead of slipping through.
// A mass of 0 passes only for a kinematic body.
std::optional<FieldFault> RigidBody::validate() const {
  if (!kinematic_ && !(mass_ > 0)) return FieldFault{"mass", "a dynamic rigid body needs a mass above 0"};
  if (!(mass_ >= 0 && mass_ <= kMaxMass)) return FieldFault{"mass", "must lie within 0..1000000 kg"};
  if (!(drag_ >= 0)) return FieldFault{"drag", "cannot be negative"};
  if (!(drag_ <= kMaxDrag)) return FieldFault{"drag", "must be at most 1000"};
  if (!(angularDrag_ >= 0)) return FieldFault{"angularDrag", "cannot be negative"};
  if (!(angularDrag_ <= kMaxDrag)) return FieldFault{"angularDrag", "must be at most 1000"};
  // Freeze::kAll is 126 (2+4+8+16+32+64), so a value of 1 or 128 leaves a bit outside the mask and
  // is refused, while 10 (position x and z) passes.
  if (constraints_ < 0 || (constraints_ & ~Freeze::kAll) != 0)
    return FieldFault{"constraints", "only the bits 2, 4, 8 (position) and 16, 32, 64 (rotation) exist"};
  if (!(maxAngularVelocity_ >= 0)) return FieldFault{"maxAngularVelocity", "cannot be negative"};
  if (!(maxAngularVelocity_ <= kMaxSpeed))
    return FieldFault{"maxAngularVelocity", "must be at most 10000 rad/s"};
  if (!within(initialVelocity_, kMaxSpeed)) return FieldFault{"velocity", "must lie within ±10000 m/s"};
  if (!within(initialAngularVelocity_, kMaxSpeed))
    return FieldFault{"angularVelocity", "must lie within ±10000 rad/s"};
  if (!within(centreOfMass_, 1e6f)) return FieldFault{"centreOfMass", "must lie within ±1000000 m"};
  return std::nullopt;
}

RigidBody::~RigidBody() = default;

namespace {
// Throws when the engine has no physics world service, so callers may use the result without a
// null check. The pointer is borrowed from the service and must not be deleted.
detail::BulletWorld* worldOf(Component& c) {
  auto* w = c.engine().service<PhysicsWorld>();
  if (!w) throw std::runtime_error("no physics world service is installed");
  return &w->internals();
}
}  // namespace

void RigidBody::onBecameLive() {
  auto* world = worldOf(*this);
  // Only a body without a record is added, so a repeated call cannot enter it into the world
  // twice.
  if (!inWorld()) record_ = world->addBody(*this);
}
void RigidBody::onBecameDormant() {
  // The world is looked up only if a record exists, so a body that never entered one can go
  // dormant without the service being installed.
  if (auto* r = record()) worldOf(*this)->removeBody(*r);
}
void RigidBody::onDestroying() {
  // Covers a body destroyed while still in the world; if its record has already expired, nothing
  // happens.
  if (auto* r = record()) worldOf(*this)->removeBody(*r);
}

void RigidBody::setMass(float mass) {
  // Zero, negative, NaN and infinite masses are ignored and the old mass stays.
  if (!(mass > 0) || !std::isfinite(mass)) return;
  // The old mass must be read before it is overwritten, because the inertia is scaled by the
  // ratio: going from 2 kg to 6 kg triples it.
  const float old = mass_;
  mass_ = mass;
  if (auto* r = record()) {
    r->inertia *= mass / old;  // the same shapes, heavier or lighter
    worldOf(*this)->bodySettingsChanged(*r);
  }
}

void RigidBody::setUseGravity(bool on) {
  useGravity_ = on;
  if (auto* r = record()) worldOf(*this)->bodySettingsChanged(*r);
}

void RigidBody::setKinematic(bool on) {
  // An unchanged value returns early, so the world handles kinematicChanged only for a real
  // switch.
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (auto* r = record()) worldOf(*this)->kinematicChanged(*r);
}

void RigidBody::setConstraints(int bits) {
  // Unknown bits are dropped silently here, where validate would report them: 131 (128+2+1)
  // becomes 2, freezing position x only.
  constraints_ = bits & Freeze::kAll;
  if (auto* r = record()) worldOf(*this)->bodySettingsChanged(*r);
}

void RigidBody::setMaxAngularVelocity(float radiansPerSecond) {
  // A negative cap becomes 0. The world is not notified of the change, unlike with the mass or
  // constraint setters.
  maxAngularVelocity_ = radiansPerSecond < 0 ? 0 : radiansPerSecond;
}

Vec3 RigidBody::centreOfMass() const {
  const auto* r = record();
  // In the world the record's centre is the one in use, which may be the automatic one; outside it
  // only the given centre is known.
  return r ? r->com : centreOfMass_;
}

void RigidBody::setCentreOfMass(const Vec3& local) {
  if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z)) return;
  // Turned off even when the body is out of the world, so that the given centre is used when it is
  // next built.
  automaticCentreOfMass_ = false;
  centreOfMass_ = local;
  if (auto* r = record()) worldOf(*this)->setCentreOfMass(*r, local);
}

void RigidBody::resetCentreOfMass() {
  automaticCentreOfMass_ = true;
  // centreOfMass_ keeps the last given value; the world goes back to the automatic centre kept in
  // the record.
  if (auto* r = record()) worldOf(*this)->setCentreOfMass(*r, r->autoCom);
}

Vec3 RigidBody::worldCentreOfMass() const {
  if (const auto* r = record()) return toVec(r->body->getCenterOfMassPosition());
  // Scale is left out on purpose, as the centre is defined in the object's frame by position and
  // rotation alone.
  return transform().position() + transform().rotation() * centreOfMass_;
}

Vec3 RigidBody::velocity() const {
  const auto* r = record();
  return r ? toVec(r->body->getLinearVelocity()) : initialVelocity_;
}
void RigidBody::setVelocity(const Vec3& v) {
  auto* r = record();
  if (!r) {
    // Kept as the start velocity for the next entry into the world. Once the body is in the world,
    // this setter leaves the stored value alone.
    initialVelocity_ = v;
    return;
  }
  if (kinematic_) return;
  r->body->setLinearVelocity(toBt(v));
  // Bullet does not move a sleeping body, so it has to be woken for the new velocity to show.
  r->body->activate(true);
}
Vec3 RigidBody::angularVelocity() const {
  const auto* r = record();
  return r ? toVec(r->body->getAngularVelocity()) : initialAngularVelocity_;
}
void RigidBody::setAngularVelocity(const Vec3& w) {
  auto* r = record();
  if (!r) {
    initialAngularVelocity_ = w;
    return;
  }
  if (kinematic_) return;
  r->body->setAngularVelocity(toBt(w));
  r->body->activate(true);
}
Vec3 RigidBody::pointVelocity(const Vec3& worldPoint) const {
  const auto* r = record();
  if (!r) return initialVelocity_;
  const btRigidBody& b = *r->body;
  // Bullet wants the offset from the centre of mass in world axes and returns v + w × offset. At
  // rest but spinning at 2 rad/s about y, a point 3 m along x from the centre moves at (0, 0, -6)
  // m/s.
  return toVec(b.getVelocityInLocalPoint(toBt(worldPoint) - b.getCenterOfMassPosition()));
}

namespace {
// The body's Bullet body when forces act on it: dynamic, in the world and not frozen.
btRigidBody* pushable(const RigidBody& c, const detail::BodyRecord* r) {
  return r && !c.isKinematic() && !r->frozen ? r->body.get() : nullptr;
}
}  // namespace

// Bullet divides forces and impulses by the mass, so the modes that ignore mass multiply by it
// first. For a 4 kg body, an Acceleration of 2 becomes 8 N, which gives 2 m/s² again.
void RigidBody::addForce(const Vec3& force, ForceMode mode) {
  btRigidBody* pushed = pushable(*this, record());
  if (!pushed) return;
  btRigidBody& b = *pushed;
  const btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      b.applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      b.applyCentralImpulse(f * mass_);
      break;
  }
  b.activate(true);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
  btRigidBody* pushed = pushable(*this, record());
  if (!pushed) return;
  btRigidBody& b = *pushed;
  const btVector3 t = toBt(torque);
  // The world inertia tensor, for the modes that ignore the body's inertia.
  auto inertiaTimes = [&](const btVector3& v) {
    // Turns the vector into the body's frame, scales each axis by the local inertia there and
    // turns it back. With an unturned body of inertia (1, 2, 3), a wanted (0, 5, 0) rad/s² needs a
    // torque of (0, 10, 0).
    const btMatrix3x3& r = b.getWorldTransform().getBasis();
    return r * (b.getLocalInertia() * (r.transpose() * v));
  };
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(t);
      break;
    case ForceMode::Acceleration:
      b.applyTorque(inertiaTimes(t));
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      // The spin is changed directly, so no inertia is involved; the angular factor scales the
      // change on each world axis, and a factor of 0 leaves that axis as it was.
      b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
      break;
  }
  b.activate(true);
}

void RigidBody::addForceAtPoint(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  btRigidBody* pushed = pushable(*this, record());
  if (!pushed) return;
  btRigidBody& b = *pushed;
  // The lever arm runs from the centre of mass, not the object's origin, so moving the centre
  // changes how much spin the same push gives.
  const btVector3 rel = toBt(worldPoint) - b.getCenterOfMassPosition();
  const btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force:
      b.applyForce(f, rel);
      break;
    case ForceMode::Acceleration:
      // Multiplying by the mass makes only the straight-line acceleration independent of it; the
      // resulting spin still depends on the inertia.
      b.applyForce(f * mass_, rel);
      break;
    case ForceMode::Impulse:
      b.applyImpulse(f, rel);
      break;
    case ForceMode::VelocityChange:
      b.applyImpulse(f * mass_, rel);
      break;
  }
  b.activate(true);
}

void RigidBody::setPose(const Vec3& worldPosition, const Quat& worldRotation) {
  auto* r = record();
  // A frozen body is treated like one out of the world: only the object's transform is set.
  if (r && !r->frozen)
    worldOf(*this)->teleport(*r, worldPosition, worldRotation);
  else
    transform().setPose(worldPosition, worldRotation);
}

bool RigidBody::frozenByFault() const {
  const auto* r = record();
  return r && r->frozen;
}

}  // namespace stuntline
