/*
 * Ties joint components to the physics world's constraints and checks their settings. The
 * lifecycle hooks add and remove a record in the world, and setters call settingsChanged to have
 * an existing record refreshed. A record can exist before its constraint is built, so having one
 * is not the same as being in force. The concrete joints run validateCommon first and then check
 * their own limits.
 */
#include "platform/physics/Joints.hpp"

#include <cmath>

#include "core/Engine.hpp"
#include "platform/physics/BulletWorld.hpp"
#include "platform/physics/PhysicsWorld.hpp"

namespace stuntline {

namespace {
detail::BulletWorld* worldOf(const Component& c) {
  auto* w = c.engine().service<PhysicsWorld>();
  if (!w) throw std::runtime_error("no physics world service is installed");
  return &w->internals();
}
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Joint::~Joint() = default;

// Needs the constraint as well as the record, so it stays false while the joint is still waiting
// to be built.
bool Joint::inWorld() const {
  const auto* r = record();
  return r && r->constraint;
}

void Joint::onBecameLive() {
  auto* world = worldOf(*this);
  if (!record()) record_ = world->addJoint(*this);
}
void Joint::onBecameDormant() {
  if (auto* r = record()) worldOf(*this)->removeJoint(*r);
}
void Joint::onDestroying() {
  if (auto* r = record()) worldOf(*this)->removeJoint(*r);
}

void Joint::settingsChanged() {
  if (auto* r = record()) worldOf(*this)->refreshJoint(*r);
}

// Takes the record out of the world here, so the constraint's removal does not depend on when
// destroy reaches onDestroying. The object's path is logged while the component is still in place.
void Joint::breakOff() {
  broken_ = true;
  engine().log().write("physics: " + std::string(typeName()) + " on '" + object().path() + "' broke");
  if (auto* r = record()) worldOf(*this)->removeJoint(*r);
  engine().destroy(*this);
}

std::optional<FieldFault> Joint::validateCommon() const {
  if (!object().getComponent<RigidBody>())
    return FieldFault{"connectedBody", "a joint needs a RigidBody on its own object"};
  if (!connectToWorld_ && connectedBody_.empty())
    return FieldFault{"connectedBody", "a joint needs a connected body (or \"connectToWorld\": true)"};
  // Compared only for a joint between two bodies, as the connected body plays no part when
  // connecting to the world.
  if (!connectToWorld_ && connectedBody_.refersTo(object().getComponent<RigidBody>().tryGet()))
    return FieldFault{"connectedBody", "a joint cannot connect a body to itself"};
  // A near-zero axis has no usable direction to normalise, so lengths under 1e-6 are refused.
  if (!finite(axis_) || glm::length(axis_) < 1e-6f) return FieldFault{"axis", "needs a direction"};
  // Infinity passes this test, while 0, negatives and NaN do not.
  if (!(breakForce_ > 0)) return FieldFault{"breakForce", "must be above 0 (leave it out for unbreakable)"};
  if (!(breakTorque_ > 0)) return FieldFault{"breakTorque", "must be above 0 (leave it out for unbreakable)"};
  return std::nullopt;
}

std::optional<FieldFault> HingeJoint::validate() const {
  if (auto f = validateCommon()) return f;
  // Equal limits are accepted, and the limits are not compared at all while useLimits_ is off.
  if (useLimits_ && !(lowerLimit_ <= upperLimit_))
    return FieldFault{"lowerLimit", "the lower limit must not exceed the upper limit"};
  return std::nullopt;
}

void HingeJoint::setLimits(bool use, float lowerDegrees, float upperDegrees) {
  useLimits_ = use;
  lowerLimit_ = lowerDegrees;
  upperLimit_ = upperDegrees;
  settingsChanged();
}

std::optional<JointMotion> ConfigurableJoint::motionFromWord(std::string_view word) {
  if (word == "locked") return JointMotion::Locked;
  if (word == "limited") return JointMotion::Limited;
  if (word == "free") return JointMotion::Free;
  return std::nullopt;
}

std::string* ConfigurableJoint::motionField(int axis) {
  // Dropping const is sound because this overload is called on a non-const object; the axis switch
  // then exists only once.
  return const_cast<std::string*>(static_cast<const ConfigurableJoint*>(this)->motionField(axis));
}
const std::string* ConfigurableJoint::motionField(int axis) const {
  switch (axis) {
    case kX:
      return &xMotion_;
    case kY:
      return &yMotion_;
    case kZ:
      return &zMotion_;
    case kAngularX:
      return &angularXMotion_;
    case kAngularY:
      return &angularYMotion_;
    case kAngularZ:
      return &angularZMotion_;
    default:
      return nullptr;
  }
}

// An unknown axis or an unreadable word counts as free, so reading a motion does not fail;
// validate is where a bad word is reported.
JointMotion ConfigurableJoint::motion(int axis) const {
  const std::string* f = motionField(axis);
  return f ? motionFromWord(*f).value_or(JointMotion::Free) : JointMotion::Free;
}

void ConfigurableJoint::setMotion(int axis, JointMotion m) {
  std::string* f = motionField(axis);
  // An axis outside the six is ignored and triggers no refresh.
  if (!f) return;
  *f = m == JointMotion::Locked ? "locked" : m == JointMotion::Limited ? "limited" : "free";
  settingsChanged();
}

std::optional<FieldFault> ConfigurableJoint::validate() const {
  if (auto f = validateCommon()) return f;
  static constexpr const char* kNames[] = {"xMotion",        "yMotion",        "zMotion",
                                           "angularXMotion", "angularYMotion", "angularZMotion"};
  // The loop index picks both the field and its name, so kNames must keep the order of the axis
  // constants, and motionField must return a field for 0 to 5.
  for (int axis = 0; axis < 6; ++axis)
    if (!motionFromWord(*motionField(axis)))
      return FieldFault{kNames[axis],
                        "expected \"locked\", \"limited\" or \"free\", not \"" + *motionField(axis) + "\""};
  if (!(linearLimit_ >= 0)) return FieldFault{"linearLimit", "cannot be negative"};
  if (!(lowAngularXLimit_ <= highAngularXLimit_))
    return FieldFault{"lowAngularXLimit", "the low limit must not exceed the high limit"};
  // The upper end is open: 89.9 passes and 90 does not. The z limit below has no upper bound.
  if (!(angularYLimit_ >= 0 && angularYLimit_ < 90))
    return FieldFault{"angularYLimit", "must lie in [0, 90) degrees"};
  if (!(angularZLimit_ >= 0)) return FieldFault{"angularZLimit", "cannot be negative"};
  if (!(linearSpring_ >= 0) || !(linearDamper_ >= 0)) return FieldFault{"linearSpring", "cannot be negative"};
  if (!(angularSpring_ >= 0) || !(angularDamper_ >= 0))
    return FieldFault{"angularSpring", "cannot be negative"};
  return std::nullopt;
}

}  // namespace stuntline
