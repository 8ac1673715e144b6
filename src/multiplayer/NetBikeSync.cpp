// The race bike's state stream and the copies' smoothing (see NetBikeSync.hpp).
#include "multiplayer/NetBikeSync.hpp"

#include <algorithm>
#include <cmath>

#include "multiplayer/BikeStateTrace.hpp"
#include "multiplayer/BodyTrigger1.hpp"
#include "multiplayer/RaceChecks.hpp"
#include "platform/net/NetworkIdentity.hpp"
#include "platform/net/NetworkService.hpp"

namespace stuntline {
namespace {

// Bounds of a believable state: a race track is a few hundred metres long, and the
// compact bike state carries speeds up to 100 m/s and tilts up to 4.
constexpr float kMaxCoordinate = 100000;
constexpr float kMaxSpeed = 1000;
constexpr float kMaxTilt = 10;

// The limit holds for each axis, not for the length: a velocity of (900, 900, 0) passes a limit of
// 1000. The isfinite() test is needed because a comparison with NaN is false and would let it
// through.
bool within(const Vec3& v, float limit) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > limit) return false;
  return true;
}

}  // namespace

// --- shared ----------------------------------------------------------------------------

bool BikeStateFollower::isMine() const {
  // An object without a network identity counts as this peer's own, so follow() leaves it alone
  // and its controller is made controllable.
  const auto id = object().getComponent<net::NetworkIdentity>();
  return !id || id->isMine();
}

void BikeStateFollower::nameAfterIdentity() {
  if (const auto id = object().getComponent<net::NetworkIdentity>())
    object().setName(object().name() + std::to_string(id->number()));
}

void BikeStateFollower::follow(SceneObject& measured, SceneObject& moved, RigidBody* body, float snap,
                               float factor) {
  // Until accept() has stored a state, the target is still the origin with an all-zero rotation,
  // so following it would throw the copy across the track.
  if (isMine() || !hasState_) return;
  // Both now and updateTime are game time on this peer, so the two can be compared; the step
  // length is the fixed one because the callers run in the physics step.
  const double now = engine().time().gameTime();
  const float dt = static_cast<float>(engine().time().fixedStep());
  const float d = glm::distance(measured.transform().position(), correctPlayerPos);
  const race::StreamedTarget target{correctPlayerPos, correctPlayerRot, currentVelocity, updateTime};
  const race::Pose pose = race::followStep({moved.transform().position(), moved.transform().rotation()}, d,
                                           target, now, dt, snap, factor);
  moved.transform().setPosition(pose.position);
  moved.transform().setRotation(pose.rotation);
  // The copy moves with its owner rather than falling between the states it is pulled to.
  if (body) body->setVelocity(currentVelocity);
}

bool BikeStateFollower::accept(const Vec3& position, const Quat& rotation, const Vec3& velocity) {
  // The length of the quaternion is checked because it is divided by below. A length of 0.9 is
  // accepted and scaled to 1, while an all-zero rotation is refused before it can cause a division
  // by zero.
  const float n = glm::length(rotation);
  if (!within(position, kMaxCoordinate) || !within(velocity, kMaxSpeed) || !std::isfinite(n) || n < 0.5f ||
      n > 2) {
    refuse("a position, rotation or velocity that is not finite or out of range");
    return false;
  }
  correctPlayerPos = position;
  correctPlayerRot = rotation / n;
  currentVelocity = velocity;
  // This is the moment of arrival on this peer's clock, not the time at which the owner sampled
  // the bike.
  updateTime = static_cast<float>(engine().time().gameTime());
  hasState_ = true;
  return true;
}

// Only writes the log line; the caller must still return without storing anything.
void BikeStateFollower::refuse(const std::string& why) {
  engine().log().write("race: dropped a bike state for '" + object().path() + "': " + why);
}

// --- NetBikeSync -------------------------------------------------------------------------

void NetBikeSync::onCreate() {
  controllerScript = object().getComponent<BikeController>();
  // The body comes from mainBody, not from this object, so velocity is read from and set on the
  // same object whose position is streamed.
  if (SceneObject* m = mainBody.tryGet()) rigid = m->getComponent<RigidBody>();
  if (isMine())
    if (BikeController* c = controllerScript.tryGet()) c->isControllable = true;
  nameAfterIdentity();
}

void NetBikeSync::onFirstFrame() {
  if (auto* net = engine().service<net::NetworkService>()) {
    // Both rates are set on the network service itself, so they are not limited to this bike's
    // stream.
    net->setSendRate(kRate);
    net->setStreamRate(kRate);
  }
}

void NetBikeSync::onStateStream(net::StateStream& stream) {
  // Writer and reader must keep the same order and types: six bools, position, rotation, velocity,
  // tilt, distance to the finish. A change on one side needs the same change on the other.
  if (stream.isWriting()) {
    const BikeController* c = controllerScript.tryGet();
    const SceneObject* m = mainBody.tryGet();
    // Leaves before the first write, so a missing controller or body gives no values at all rather
    // than half a state.
    if (!c || !m) return;
    for (bool v :
         {c->input.accelerate, c->input.brake, c->input.left, c->input.right, c->input.leftORright, c->flip})
      stream.write(v);
    stream.write(m->transform().position());
    stream.write(m->transform().rotation());
    if (const auto id = object().getComponent<net::NetworkIdentity>())
      race::BikeStateTrace::note(engine(), id->number(), true, m->transform().position());
    const RigidBody* r = rigid.tryGet();
    // A missing body still writes a zero velocity, which keeps the number of values fixed for the
    // reader.
    stream.write(r ? r->velocity() : Vec3(0, 0, 0));
    stream.write(c->ride.accleX);
    // The rider's progress rides along in the same state instead of calls of its own.
    const auto trigger = object().getComponentInChildren<BodyTrigger1>();
    stream.write(trigger && trigger->hasMeasured() ? trigger->coverdistance : kNotMeasured);
    return;
  }
  try {
    // Everything is read into locals first. A stream that runs short or has a wrong type throws
    // before a single field of the component has changed.
    bool inputs[6];
    for (bool& v : inputs) v = stream.readBool();
    const Vec3 p = stream.readVec3();
    const Quat q = stream.readQuat();
    const Vec3 v = stream.readVec3();
    const float tilt = stream.readFloat();
    const float toFinish = stream.readFloat();
    if (!std::isfinite(tilt) || std::fabs(tilt) > kMaxTilt) {
      refuse("a tilt that is not finite or out of range");
      return;
    }
    // The marker for "not measured" is let through first. The range test is written as a negation
    // so that NaN, for which both comparisons are false, is refused too.
    if (toFinish != kNotMeasured && !(toFinish >= 0 && toFinish <= race::kMaxTrackLength)) {
      refuse("a distance to the finish that is not finite or out of range");
      return;
    }
    // The last check: only after accept() has kept the pose are inputs, tilt and distance stored,
    // so they all belong to the same state.
    if (!accept(p, q, v)) return;
    if (const auto id = object().getComponent<net::NetworkIdentity>())
      race::BikeStateTrace::note(engine(), id->number(), false, p);
    accelerate = inputs[0];
    brake = inputs[1];
    left = inputs[2];
    right = inputs[3];
    leftORright = inputs[4];
    flip = inputs[5];
    accleX = tilt;
    // An unmeasured distance leaves the last one in place: after 120, a state without a
    // measurement still reads 120.
    if (toFinish != kNotMeasured) riderToFinish = toFinish;
  } catch (const net::StateStreamError& e) {
    refuse(e.what());
  }
}

void NetBikeSync::onPhysicsStep() {
  if (isMine()) return;
  SceneObject* moved = mainBody.tryGet();
  // The same object is measured and moved here, so the snap distance is the copy's own distance
  // from its target.
  if (moved) follow(*moved, *moved, rigid.tryGet(), kSnapDistance, kSmoothing);
  BikeController* c = controllerScript.tryGet();
  if (!c) return;
  // These two are not part of the stream; onStateStream() sets only the inputs, the flip and the
  // tilt copied below.
  c->crash = crash;
  c->crashed = crashed;
  c->input.accelerate = accelerate;
  c->input.brake = brake;
  c->input.left = left;
  c->input.right = right;
  c->input.leftORright = leftORright;
  c->flip = flip;
  c->ride.accleX = accleX;
  // The copy is never controllable, so its own ride step never sets how closely the
  // rider's hips follow the seat: set here as that step does from the bike's speed, the
  // copy's rider stays on the seat instead of hanging back where the bike was made.
  const float dt = static_cast<float>(engine().time().fixedStep());
  // Grows with the square of the speed. With a step of 0.02 s, speed 2 gives 0.16 and is raised to
  // 0.3, speed 4 gives 0.64, and from speed 5 on the value is 1.
  c->ride.smooth = std::clamp(glm::dot(currentVelocity, currentVelocity) * dt * 2.0f, 0.3f, 1.0f);
}

// --- NetBikeSync1 ------------------------------------------------------------------------

void NetBikeSync1::onStateStream(net::StateStream& stream) {
  if (stream.isWriting()) {
    stream.write(transform().position());
    stream.write(transform().rotation());
    return;
  }
  try {
    const Vec3 p = stream.readVec3();
    const Quat q = stream.readQuat();
    // No velocity is streamed for this component, so the stored one is handed back and stays
    // unchanged.
    accept(p, q, currentVelocity);
  } catch (const net::StateStreamError& e) {
    refuse(e.what());
  }
}

// Without a body only the position and rotation are pulled; no velocity is set.
void NetBikeSync1::onPhysicsStep() { follow(object(), object(), nullptr, kSnapDistance, kSmoothing); }

// --- NetBikeSync2 ------------------------------------------------------------------------

void NetBikeSync2::onCreate() {
  rigid = object().getComponent<RigidBody>();
  nameAfterIdentity();
}

void NetBikeSync2::onStateStream(net::StateStream& stream) {
  if (stream.isWriting()) {
    stream.write(transform().position());
    stream.write(transform().rotation());
    const RigidBody* r = rigid.tryGet();
    stream.write(r ? r->velocity() : Vec3(0, 0, 0));
    return;
  }
  try {
    const Vec3 p = stream.readVec3();
    const Quat q = stream.readQuat();
    const Vec3 v = stream.readVec3();
    // The result can be ignored because nothing else is stored here: accept() has either kept the
    // whole state or logged why not.
    accept(p, q, v);
  } catch (const net::StateStreamError& e) {
    refuse(e.what());
  }
}

void NetBikeSync2::onPhysicsStep() { follow(object(), object(), rigid.tryGet(), kSnapDistance, kSmoothing); }

}  // namespace stuntline
