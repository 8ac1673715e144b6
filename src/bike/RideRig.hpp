// What the ride physics reads from and does to the bike: its rigid bodies, the rider model,
// the dirt spray and the score hooks. BikeController implements it over the engine's
// physics; tests implement it with a recording fake, so the ride rules run without a world.
#pragma once

#include <optional>
#include <string>

#include "core/Math.hpp"

namespace stuntline {

// How a push changes a body's motion (the physics module's modes, named for the ride code).
enum class Push { Force, Impulse, Acceleration };

class RideRig {
 public:
  virtual ~RideRig() = default;

  // --- readings ----------------------------------------------------------------------
  virtual Vec3 bodyVelocity() const = 0;
  virtual Vec3 bodyUp() const = 0;
  virtual Vec3 bodyPosition() const = 0;
  // Euler z of the body in degrees, [0, 360).
  virtual float bodyEulerZ() const = 0;
  // The body's turn rate about z in radians per second, positive nose up.
  virtual float bodySpin() const = 0;
  // The angular drag set on the body.
  virtual float bodyAngularDrag() const = 0;
  // The share of the bike's pitch inertia about its common centre of mass (kg m^2) that
  // the body's own angular drag never reaches: the forks, the wheels and the body itself
  // swinging round that centre, which the physics damps only as straight-line motion.
  virtual float swingInertia() const = 0;
  virtual Vec3 frontWheelPosition() const = 0;
  virtual Vec3 rearWheelPosition() const = 0;
  virtual float rearWheelVelocityX() const = 0;
  // Half the height of the wheel collider's world bounding box.
  virtual float rearWheelHalfHeight() const = 0;
  virtual float frontWheelHalfHeight() const = 0;
  // The tag of the first collider the ray meets within `length`, or nothing.
  virtual std::optional<std::string> castRay(const Vec3& origin, const Vec3& direction, float length) = 0;
  // The same for a ray that may cross the bike itself (one cast straight down from a wheel
  // of a bike on its back): the bike's and rider's own parts and triggers are not in its way.
  virtual std::optional<std::string> castRayPastBike(const Vec3& origin, const Vec3& direction,
                                                     float length) = 0;

  // --- actions -----------------------------------------------------------------------
  virtual void rearWheelTorque(const Vec3& torque, Push mode) = 0;
  virtual void releaseRearWheelRotation() = 0;
  virtual void bodyTorque(const Vec3& torque, Push mode) = 0;
  virtual void bodyForce(const Vec3& force, Push mode) = 0;
  virtual void bodyForceAt(const Vec3& force, const Vec3& worldPoint, Push mode) = 0;
  virtual Vec3 bodyCenterOfMass() const = 0;
  virtual void setBodyCenterOfMass(const Vec3& local) = 0;
  virtual Vec3 characterLocalPosition() const = 0;
  virtual void setCharacterLocalPosition(const Vec3& p) = 0;
  virtual void hideInstructions() = 0;
  virtual void stopDirt() = 0;
  // Starts the dirt spray if it is not playing and moves it to the rear wheel.
  virtual void dirtAtRearWheel() = 0;

  // --- stunt scoring hooks -----------------------------------------------------------
  // A physics step spent in the air (after inAir is set).
  virtual void airborneStep() = 0;
  // A landing after air time (before inAir is cleared).
  virtual void landed() = 0;
};

}  // namespace stuntline
