#include "platform/physics/RigidBody.hpp"

#include <cmath>

#include "core/Engine.hpp"
#include "platform/physics/BulletMath.hpp"
#include "platform/physics/BulletWorld.hpp"
#include "platform/physics/PhysicsWorld.hpp"

namespace stuntline {

using detail::toBt;
using detail::toVec;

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

bool within(const Vec3& v, float bound) {
  return std::abs(v.x) <= bound && std::abs(v.y) <= bound && std::abs(v.z) <= bound;
}
}  // namespace

std::optional<FieldFault> RigidBody::validate() const {
  if (!kinematic_ && !(mass_ > 0)) return FieldFault{"mass", "a dynamic rigid body needs a mass above 0"};
  if (!(mass_ >= 0 && mass_ <= kMaxMass)) return FieldFault{"mass", "must lie within 0..1000000 kg"};
  if (!(drag_ >= 0)) return FieldFault{"drag", "cannot be negative"};
  if (!(drag_ <= kMaxDrag)) return FieldFault{"drag", "must be at most 1000"};
  if (!(angularDrag_ >= 0)) return FieldFault{"angularDrag", "cannot be negative"};
  if (!(angularDrag_ <= kMaxDrag)) return FieldFault{"angularDrag", "must be at most 1000"};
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
detail::BulletWorld* worldOf(Component& c) {
  auto* w = c.engine().service<PhysicsWorld>();
  if (!w) throw std::runtime_error("no physics world service is installed");
  return &w->internals();
}
}  // namespace

void RigidBody::onBecameLive() { worldOf(*this)->addBody(*this); }
void RigidBody::onBecameDormant() {
  if (record_) worldOf(*this)->removeBody(*this);
}
void RigidBody::onDestroying() {
  if (record_) worldOf(*this)->removeBody(*this);
}

void RigidBody::setMass(float mass) {
  if (!(mass > 0) || !std::isfinite(mass)) return;
  const float old = mass_;
  mass_ = mass;
  if (record_) {
    record_->inertia *= mass / old;  // the same shapes, heavier or lighter
    worldOf(*this)->bodySettingsChanged(*record_);
  }
}

void RigidBody::setUseGravity(bool on) {
  useGravity_ = on;
  if (record_) worldOf(*this)->bodySettingsChanged(*record_);
}

void RigidBody::setKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (record_) worldOf(*this)->kinematicChanged(*record_);
}

void RigidBody::setConstraints(int bits) {
  constraints_ = bits & Freeze::kAll;
  if (record_) worldOf(*this)->bodySettingsChanged(*record_);
}

void RigidBody::setMaxAngularVelocity(float radiansPerSecond) {
  maxAngularVelocity_ = radiansPerSecond < 0 ? 0 : radiansPerSecond;
}

Vec3 RigidBody::centreOfMass() const { return record_ ? record_->com : centreOfMass_; }

void RigidBody::setCentreOfMass(const Vec3& local) {
  if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z)) return;
  automaticCentreOfMass_ = false;
  centreOfMass_ = local;
  if (record_) worldOf(*this)->setCentreOfMass(*record_, local);
}

void RigidBody::resetCentreOfMass() {
  automaticCentreOfMass_ = true;
  if (record_) worldOf(*this)->setCentreOfMass(*record_, record_->autoCom);
}

Vec3 RigidBody::worldCentreOfMass() const {
  if (record_) return toVec(record_->body->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centreOfMass_;
}

Vec3 RigidBody::velocity() const {
  return record_ ? toVec(record_->body->getLinearVelocity()) : initialVelocity_;
}
void RigidBody::setVelocity(const Vec3& v) {
  if (!record_) {
    initialVelocity_ = v;
    return;
  }
  if (kinematic_) return;
  record_->body->setLinearVelocity(toBt(v));
  record_->body->activate(true);
}
Vec3 RigidBody::angularVelocity() const {
  return record_ ? toVec(record_->body->getAngularVelocity()) : initialAngularVelocity_;
}
void RigidBody::setAngularVelocity(const Vec3& w) {
  if (!record_) {
    initialAngularVelocity_ = w;
    return;
  }
  if (kinematic_) return;
  record_->body->setAngularVelocity(toBt(w));
  record_->body->activate(true);
}
Vec3 RigidBody::pointVelocity(const Vec3& worldPoint) const {
  if (!record_) return initialVelocity_;
  const btRigidBody& b = *record_->body;
  return toVec(b.getVelocityInLocalPoint(toBt(worldPoint) - b.getCenterOfMassPosition()));
}

namespace {
bool pushable(const RigidBody& c, const detail::BodyRecord* r) { return r && !c.isKinematic() && !r->frozen; }
}  // namespace

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
  if (!pushable(*this, record_)) return;
  btRigidBody& b = *record_->body;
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
  if (!pushable(*this, record_)) return;
  btRigidBody& b = *record_->body;
  const btVector3 t = toBt(torque);
  // The world inertia tensor, for the modes that ignore the body's inertia.
  auto inertiaTimes = [&](const btVector3& v) {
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
      b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
      break;
  }
  b.activate(true);
}

void RigidBody::addForceAtPoint(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  if (!pushable(*this, record_)) return;
  btRigidBody& b = *record_->body;
  const btVector3 rel = toBt(worldPoint) - b.getCenterOfMassPosition();
  const btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force:
      b.applyForce(f, rel);
      break;
    case ForceMode::Acceleration:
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
  if (record_ && !record_->frozen)
    worldOf(*this)->teleport(*record_, worldPosition, worldRotation);
  else
    transform().setPose(worldPosition, worldRotation);
}

bool RigidBody::frozenByFault() const { return record_ && record_->frozen; }

}  // namespace stuntline
