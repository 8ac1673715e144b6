// The bike's motion rules: the physics step (throttle, brake and reverse on the rear
// wheel, leaning and the wheelie lift on the body, the dirt spray and the ground probe)
// and the posture step at the end of a frame tick (nose-down correction in the air, the
// rider shifted on the bike, the centre of mass moved while braking).
#pragma once

#include "bike/RideRig.hpp"
#include "bike/RiderInput.hpp"

namespace stuntline::ride {

struct Strengths {
  float speed = 60;
  float groundedWeightFactor = 20;
  float inAirRotationSpeed = 15;
  float wheelieStrength = 30;
};

// What the ride keeps from step to step.
struct State {
  bool onGround = false;
  bool inAir = false;
  bool canJump = false;
  float smooth = 0;
  float accleX = 0;
};

// Rider-model positions and centres of mass, captured on the bike's first frame.
struct Poses {
  Vec3 initPos{0, 0, 0};
  Vec3 frontTargetPosition{0, 0, 0};
  Vec3 backTargetPosition{0, 0, 0};
  Vec3 frontFlipPostion{0, 0, 0};
  Vec3 jumpPosition{0, 0, 0};
  Vec3 initCenterOfMassPosition{0, 0, 0};
  Vec3 newCenterOfMassPosition{0, 0, 0};

  // Every pose from the rider's rest position and the body's centre of mass.
  static Poses from(const Vec3& initPos, const Vec3& centerOfMass);
};

struct StepGates {
  bool isControllable = false;
  bool isGameStart = false;
  float tempSlider = 0;  // the menu's lean slider; accleX is twice it
  double dt = 0;         // the fixed physics step
};

enum class StepEnd {
  Gated,         // not controllable or play not started: only accleX and the dirt
  ForwardBrake,  // braking while rolling forward on the ground ends the step early
  Probed,        // ran to the ground probe
};

StepEnd physicsStep(State& state, const rider::InputFlags& input, const Strengths& k, const StepGates& gates,
                    RideRig& rig);

// Runs at the end of every frame tick, controllable or not; dt is the frame time.
void postureStep(State& state, const rider::InputFlags& input, const Strengths& k, const Poses& poses,
                 double dt, RideRig& rig);

}  // namespace stuntline::ride
