// The physics and posture steps (see RideStep.hpp). Torques act about the world z axis;
// a positive z torque lifts the nose.
#include "bike/RideStep.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace stuntline::ride {
namespace {

// Keeps a lerp factor within 0 to 1, so a long frame lands on the target instead of passing it.
float clamp01(double x) { return static_cast<float>(std::clamp(x, 0.0, 1.0)); }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// Leaning left gives a negative inputXValue, which the negative factor turns into a nose-up
// torque. With accleX 1, dt 0.02, input -1 and the default strengths, the torque is 120 in the air
// and 48 on the ground.
void lean(const State& s, const rider::InputFlags& in, const Strengths& k, float dt, RideRig& rig,
          bool lift) {
  if (s.inAir) {
    rig.bodyTorque({0, 0, s.accleX * dt * in.inputXValue * k.inAirRotationSpeed * -400.0f}, Push::Force);
    return;
  }
  rig.bodyTorque({0, 0, s.accleX * dt * in.inputXValue * k.groundedWeightFactor * -120.0f}, Push::Force);
  if (!lift) return;
  const Vec3 v = rig.bodyVelocity();
  // The lift grows with the square of the speed: at the default strength, speed 10 gives a push of
  // 30 and speed 20 a push of 120. Taking z from the body keeps the push from acting off to one
  // side.
  const float v2 = glm::dot(v, v);
  const Vec3 front = rig.frontWheelPosition();
  const Vec3 at{front.x, front.y - 0.5f, rig.bodyPosition().z};
  rig.bodyForceAt(rig.bodyUp() * k.wheelieStrength * v2 / 100.0f, at, Push::Force);
}

// Whatever lies within reach under either wheel: first along the bike's own down (the
// ground of a steep slope or a loop lies that way), then straight down, because a bike
// pitched up past about 90 degrees casts its own down along the ground or away from it
// while its rear wheel still rides on it. Only a bike with nothing under either wheel in
// either sense is airborne.
std::optional<std::string> groundUnderWheels(RideRig& rig) {
  const Vec3 rear = rig.rearWheelPosition(), front = rig.frontWheelPosition();
  const float rearReach = rig.rearWheelHalfHeight() + 0.2f, frontReach = rig.frontWheelHalfHeight() + 0.2f;
  const Vec3 down = -rig.bodyUp();
  if (auto hit = rig.castRay(rear, down, rearReach)) return hit;
  if (auto hit = rig.castRay(front, down, frontReach)) return hit;
  const Vec3 worldDown{0, -1, 0};
  if (glm::dot(down, worldDown) > 0.999f) return std::nullopt;  // the same rays again
  if (auto hit = rig.castRayPastBike(rear, worldDown, rearReach)) return hit;
  return rig.castRayPastBike(front, worldDown, frontReach);
}

// The bike turns as one frame, but it is five jointed bodies and the physics damps each
// body's own turn only: the forks and wheels swinging round the bike's centre carry most
// of its pitch inertia and would keep a spin going almost undamped. This torque damps
// that share at the body's angular drag, so the whole bike's spin fades as a single rigid
// body with the body's settings would.
void dampFrameSpin(RideRig& rig) {
  const float torque = -rig.bodyAngularDrag() * rig.swingInertia() * rig.bodySpin();
  if (torque != 0) rig.bodyTorque({0, 0, torque}, Push::Force);
}

void probeGround(State& s, RideRig& rig) {
  const auto hit = groundUnderWheels(rig);
  if (!hit) {
    // A bike at a standstill keeps its last state: a stopped bike is not airborne.
    if (glm::length(rig.bodyVelocity()) > 1.0f) {
      s.onGround = false;
      s.inAir = true;
      rig.airborneStep();
    }
    return;
  }
  s.onGround = *hit == "Ground";
  if (s.inAir) rig.landed();
  s.inAir = false;
}

}  // namespace

Poses Poses::from(const Vec3& initPos, const Vec3& centerOfMass) {
  Poses p;
  p.initPos = initPos;
  p.frontTargetPosition = initPos + Vec3(0.4f, 0, 0);
  p.backTargetPosition = initPos + Vec3(-0.2f, 0, 0);
  p.frontFlipPostion = initPos + Vec3(0.4f, 0.2f, 0);
  p.jumpPosition = initPos + Vec3(0, 0.2f, 0);
  p.initCenterOfMassPosition = centerOfMass;
  p.newCenterOfMassPosition = centerOfMass + Vec3(2, -0.85f, 0);
  return p;
}

StepEnd physicsStep(State& s, const rider::InputFlags& in, const Strengths& k, const StepGates& g,
                    RideRig& rig) {
  s.accleX = 2 * g.tempSlider;
  if (!g.isControllable || !g.isGameStart) {
    rig.stopDirt();
    return StepEnd::Gated;
  }
  const auto dt = static_cast<float>(g.dt);
  const Vec3 v = rig.bodyVelocity();
  s.smooth = std::clamp(glm::dot(v, v) * dt * 2.0f, 0.3f, 1.0f);
  dampFrameSpin(rig);

  if (in.accelerate || in.brake) {
    rig.releaseRearWheelRotation();
    rig.hideInstructions();
    if (in.accelerate) {
      rig.rearWheelTorque({0, 0, -k.speed * dt}, Push::Impulse);
    } else if (v.x > 0 && !s.inAir) {
      rig.rearWheelTorque({0, 0, k.speed * 5000.0f}, Push::Impulse);
      rig.bodyForce({-95, 0, 0}, Push::Acceleration);
      return StepEnd::ForwardBrake;
    } else {
      // Standing, rolling backwards or airborne: the brake drives the bike backwards.
      rig.rearWheelTorque({0, 0, k.speed}, Push::Impulse);
    }
    if (s.onGround)
      rig.dirtAtRearWheel();
    else
      rig.stopDirt();
  } else {
    rig.stopDirt();
  }

  rig.releaseRearWheelRotation();
  if (in.left)
    lean(s, in, k, dt, rig, true);
  else if (in.right)
    lean(s, in, k, dt, rig, false);

  probeGround(s, rig);
  return StepEnd::Probed;
}

void postureStep(State& s, const rider::InputFlags& in, const Strengths& k, const Poses& p, double dt,
                 RideRig& rig) {
  const float z = rig.bodyEulerZ();
  if (!in.leftORright && s.inAir && z > 40 && z < 180)
    rig.bodyTorque({0, 0, k.inAirRotationSpeed * -80.0f * static_cast<float>(dt)}, Push::Force);

  const Vec3 rider = rig.characterLocalPosition();
  if (s.inAir) {
    // A nose-down angle wraps to just under 360 and passes too, so only angles from 0 to 40 leave
    // the rider unmoved.
    if (z > 40) {
      rig.setCharacterLocalPosition(lerp(rider, p.frontFlipPostion, clamp01(3 * dt)));
      s.canJump = true;
    }
  } else if (in.accelerate) {
    rig.setCharacterLocalPosition(lerp(rider, p.backTargetPosition, clamp01(dt)));
  } else if (in.brake) {
    if (rig.rearWheelVelocityX() > 0) {
      rig.setCharacterLocalPosition(lerp(rider, p.frontTargetPosition, clamp01(3 * dt)));
      // At dt 0.02 the factor is 0.5 and the centre of mass covers half the remaining way; from
      // 0.04 s up it arrives at once.
      if (!in.leftORright)
        rig.setBodyCenterOfMass(lerp(rig.bodyCenterOfMass(), p.newCenterOfMassPosition, clamp01(25 * dt)));
    } else {
      rig.setCharacterLocalPosition(lerp(rider, p.initPos, clamp01(3 * dt)));
    }
  } else {
    // A canJump left over from the air holds the pose for the first coasting tick; that tick
    // clears it, and the return to rest starts on the next.
    if (!s.canJump) {
      rig.setCharacterLocalPosition(lerp(rider, p.initPos, clamp01(3 * dt)));
      rig.setBodyCenterOfMass(lerp(rig.bodyCenterOfMass(), p.initCenterOfMassPosition, clamp01(2 * dt)));
    }
    s.canJump = false;
  }
}

}  // namespace stuntline::ride
