// Joint components: tie the rigid body on their own object to a connected body (or to the
// world). The anchor and axes are in the joint object's local frame; where the anchor sits
// on the connected body is taken from the poses when the joint first enters the world.
// A joint whose load (the force it applies, newtons) passes its break force, or whose
// torque passes its break torque, breaks: it leaves the world, logs one line and its
// component is destroyed, so handles to it read empty from then on.
#pragma once

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/RigidBody.hpp"

namespace stuntline {

namespace detail {
struct JointRecord;
}  // namespace detail

class Joint : public Component {
 public:
  static constexpr std::string_view kTypeName = "Joint";
  ~Joint() override;

  const Handle<RigidBody>& connectedBody() const { return connectedBody_; }
  bool connectedToWorld() const { return connectToWorld_; }
  const Vec3& anchor() const { return anchor_; }
  const Vec3& axis() const { return axis_; }
  float breakForce() const { return breakForce_; }
  void setBreakForce(float newtons) { breakForce_ = newtons; }
  float breakTorque() const { return breakTorque_; }
  void setBreakTorque(float newtonMetres) { breakTorque_ = newtonMetres; }
  bool broken() const { return broken_; }
  bool inWorld() const;
  // Breaks the joint now, as an overload does: it leaves the world, logs one line and its
  // component is destroyed.
  void breakOff();

  void onBecameLive() override;
  void onBecameDormant() override;
  void onDestroying() override;

 protected:
  template <class C>
  static void describeCommon(FieldList<C>& f) {
    f.field("connectedBody", &Joint::connectedBody_)
        .field("connectToWorld", &Joint::connectToWorld_)
        .field("anchor", &Joint::anchor_)
        .field("axis", &Joint::axis_)
        .field("breakForce", &Joint::breakForce_)
        .field("breakTorque", &Joint::breakTorque_);
  }
  std::optional<FieldFault> validateCommon() const;
  // Rebuilds the joint in the world after a change of its settings.
  void settingsChanged();

 private:
  detail::JointRecord* record() const { return record_.lock().get(); }

  Handle<RigidBody> connectedBody_;
  bool connectToWorld_ = false;
  Vec3 anchor_{0, 0, 0};
  Vec3 axis_{1, 0, 0};
  float breakForce_ = std::numeric_limits<float>::infinity();
  float breakTorque_ = std::numeric_limits<float>::infinity();
  bool broken_ = false;
  std::weak_ptr<detail::JointRecord> record_;  // the world's record while the joint is in it
};

// Turns about `axis` through `anchor`; with limits, between lowerLimit and upperLimit
// degrees of the start angle.
class HingeJoint : public Joint {
 public:
  static constexpr std::string_view kTypeName = "HingeJoint";
  static void describe(FieldList<HingeJoint>& f) {
    describeCommon(f);
    f.field("useLimits", &HingeJoint::useLimits_)
        .field("lowerLimit", &HingeJoint::lowerLimit_)
        .field("upperLimit", &HingeJoint::upperLimit_);
  }
  std::optional<FieldFault> validate() const;
  bool useLimits() const { return useLimits_; }
  float lowerLimit() const { return lowerLimit_; }
  float upperLimit() const { return upperLimit_; }
  void setLimits(bool use, float lowerDegrees, float upperDegrees);

 private:
  bool useLimits_ = false;
  float lowerLimit_ = -45;
  float upperLimit_ = 45;
};

enum class JointMotion { Locked, Limited, Free };

// Six axes in the frame (axis, secondaryAxis, their cross product): three of movement and
// three of turning, each "locked", "limited" or "free". Limited movement stays within
// ±linearLimit; limited turning within [lowAngularXLimit, highAngularXLimit] about x and
// ±angularYLimit, ±angularZLimit (degrees) about y and z. A spring (stiffness > 0) pulls
// limited and free axes back to the start pose.
class ConfigurableJoint : public Joint {
 public:
  static constexpr std::string_view kTypeName = "ConfigurableJoint";
  enum Axis { kX = 0, kY = 1, kZ = 2, kAngularX = 3, kAngularY = 4, kAngularZ = 5 };
  static void describe(FieldList<ConfigurableJoint>& f) {
    describeCommon(f);
    f.field("secondaryAxis", &ConfigurableJoint::secondaryAxis_)
        .field("xMotion", &ConfigurableJoint::xMotion_)
        .field("yMotion", &ConfigurableJoint::yMotion_)
        .field("zMotion", &ConfigurableJoint::zMotion_)
        .field("angularXMotion", &ConfigurableJoint::angularXMotion_)
        .field("angularYMotion", &ConfigurableJoint::angularYMotion_)
        .field("angularZMotion", &ConfigurableJoint::angularZMotion_)
        .field("linearLimit", &ConfigurableJoint::linearLimit_)
        .field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit_)
        .field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit_)
        .field("angularYLimit", &ConfigurableJoint::angularYLimit_)
        .field("angularZLimit", &ConfigurableJoint::angularZLimit_)
        .field("linearSpring", &ConfigurableJoint::linearSpring_)
        .field("linearDamper", &ConfigurableJoint::linearDamper_)
        .field("angularSpring", &ConfigurableJoint::angularSpring_)
        .field("angularDamper", &ConfigurableJoint::angularDamper_);
  }
  std::optional<FieldFault> validate() const;

  const Vec3& secondaryAxis() const { return secondaryAxis_; }
  // "locked", "limited" or "free" as the scene gave it; an unknown word reads as free.
  JointMotion motion(int axis) const;
  void setMotion(int axis, JointMotion motion);
  float linearLimit() const { return linearLimit_; }
  float lowAngularXLimit() const { return lowAngularXLimit_; }
  float highAngularXLimit() const { return highAngularXLimit_; }
  float angularYLimit() const { return angularYLimit_; }
  float angularZLimit() const { return angularZLimit_; }
  float linearSpring() const { return linearSpring_; }
  float linearDamper() const { return linearDamper_; }
  float angularSpring() const { return angularSpring_; }
  float angularDamper() const { return angularDamper_; }

  static std::optional<JointMotion> motionFromWord(std::string_view word);

 private:
  std::string* motionField(int axis);
  const std::string* motionField(int axis) const;

  Vec3 secondaryAxis_{0, 1, 0};
  std::string xMotion_ = "free", yMotion_ = "free", zMotion_ = "free";
  std::string angularXMotion_ = "free", angularYMotion_ = "free", angularZMotion_ = "free";
  float linearLimit_ = 0;
  float lowAngularXLimit_ = 0;
  float highAngularXLimit_ = 0;
  float angularYLimit_ = 0;
  float angularZLimit_ = 0;
  float linearSpring_ = 0;
  float linearDamper_ = 0;
  float angularSpring_ = 0;
  float angularDamper_ = 0;
};

}  // namespace stuntline
