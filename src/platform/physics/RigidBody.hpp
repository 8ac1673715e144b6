// The rigid body component: gives its scene object mass and lets the physics world move
// it. The body's colliders are the colliders on its object and on descendants that have no
// nearer rigid body. After each world step the body writes its pose to its object's
// transform; a transform that game code moved since then (a teleport) is picked up at the
// start of the next step, keeping the velocities, as is an explicit setPose.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "core/Component.hpp"
#include "core/Fields.hpp"
#include "platform/physics/PhysicsTypes.hpp"

namespace stuntline {

namespace detail {
struct BodyRecord;
}  // namespace detail

class RigidBody final : public Component {
 public:
  static constexpr std::string_view kTypeName = "RigidBody";
  static void describe(FieldList<RigidBody>& f);
  std::optional<FieldFault> validate() const;

  RigidBody() = default;
  ~RigidBody() override;

  float mass() const { return mass_; }
  void setMass(float mass);
  float drag() const { return drag_; }
  void setDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool on);
  // Freeze bits (Freeze::kPositionX = 2 ... Freeze::kRotationZ = 64), in world axes.
  int constraints() const { return constraints_; }
  void setConstraints(int bits);
  // Spin is capped at this many radians per second in every step (default 7).
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float radiansPerSecond);

  // Centre of mass in the object's own frame (position and rotation, not scale). By
  // default the volume-weighted centre of the body's solid colliders; setting it moves
  // the point the body turns about, never the object's transform. The inertia stays the
  // one computed about the automatic centre.
  Vec3 centreOfMass() const;
  void setCentreOfMass(const Vec3& local);
  void resetCentreOfMass();
  Vec3 worldCentreOfMass() const;
  // Whether the centre is the automatic one, and the centre given by the scene or by
  // setCentreOfMass, which the body is built about while it is not.
  bool automaticCentreOfMass() const { return automaticCentreOfMass_; }
  const Vec3& givenCentreOfMass() const { return centreOfMass_; }

  // Velocity of the centre of mass, and spin in radians per second, world axes.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  Vec3 pointVelocity(const Vec3& worldPoint) const;
  // The velocities the body enters the world with: the scene's, or those set while it was
  // out of the world.
  const Vec3& startVelocity() const { return initialVelocity_; }
  const Vec3& startAngularVelocity() const { return initialAngularVelocity_; }

  // Forces act on dynamic bodies in the world; kinematic and frozen bodies ignore them.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void addForceAtPoint(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

  // Moves the object and the body at once (a teleport), keeping the velocities.
  void setPose(const Vec3& worldPosition, const Quat& worldRotation);
  // True once the body's pose turned non-finite and it was frozen in place.
  bool frozenByFault() const;
  bool inWorld() const { return !record_.expired(); }

  void onBecameLive() override;
  void onBecameDormant() override;
  void onDestroying() override;

 private:
  detail::BodyRecord* record() const { return record_.lock().get(); }

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  int constraints_ = 0;
  float maxAngularVelocity_ = 7;
  bool automaticCentreOfMass_ = true;
  Vec3 centreOfMass_{0, 0, 0};
  Vec3 initialVelocity_{0, 0, 0};
  Vec3 initialAngularVelocity_{0, 0, 0};
  std::weak_ptr<detail::BodyRecord> record_;  // the world's record while the body is in it
};

}  // namespace stuntline
