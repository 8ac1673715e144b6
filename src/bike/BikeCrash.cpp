// The crash and the rider's limbs (see BikeController.hpp): every frame tick either pins
// the posed rider's bones to their targets on the bike, or, once a crash is asked for,
// swaps the rider for the kicked ragdoll, lets the bike come apart and reports the loss
// 3 s later. The crash runs once: `crashed` latches it until a new bike takes over.
//
// Every reference the crash touches is looked at before use, so a part that is already
// gone (a joint broken by a hard landing, a body switched off by a hazard) never leaves
// the crash half done and retried every frame.
#include <algorithm>

#include "bike/BikeController.hpp"
#include "bike/BikeSounds.hpp"
#include "bike/RagdollSkin.hpp"
#include "bike/RiderSkin.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/physics/Joints.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/render/MeshRenderer.hpp"

namespace stuntline {
namespace {

// The upward kick the ragdoll's kicked part gets, in newtons for one physics step.
constexpr int kKickMin = 30000;
constexpr int kKickEnd = 40000;  // exclusive
// Seconds from the crash to the loss report.
constexpr double kLossReportDelay = 3.0;

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
float clamp01(double x) { return static_cast<float>(std::clamp(x, 0.0, 1.0)); }

template <class J>
void weakenJoint(const Handle<SceneObject>& part) {
  if (const SceneObject* o = part.tryGet())
    if (auto joint = o->getComponent<J>()) joint->setBreakForce(1);
}

RigidBody* bodyOf(const Handle<SceneObject>& part) {
  const SceneObject* o = part.tryGet();
  return o ? o->getComponent<RigidBody>().tryGet() : nullptr;
}

}  // namespace

void BikeController::SetCrashState() {
  if (crashed) return;
  if (crash) {
    crashNow();
    return;
  }
  pinRider();
}

void BikeController::pinRider() {
  hips->transform().setPose(tempPosition, hipsPosition->transform().rotation());
  leftHand->transform().setPosition(leftHandPosition->transform().position());
  rightHand->transform().setPosition(rightHandPosition->transform().position());
  leftFoot->transform().setPosition(leftFootPosition->transform().position());
  rightFoot->transform().setPosition(rightFootPosition->transform().position());
  // The drawn rider's bones follow the pinned points.
  if (const SceneObject* drawn = bikerBody.tryGet())
    if (const auto model = drawn->getComponent<MeshRenderer>(); model && model->model())
      rider::pinSkin(*model, {hips->transform().position(), leftHand->transform().position(),
                              rightHand->transform().position(), leftFoot->transform().position(),
                              rightFoot->transform().position()});
}

void BikeController::crashNow() {
  // The ragdoll hits the bike's parts from now on (every new bike turns this off again).
  const auto motorcycle = engine().layers().indexOf("Motorcycle");
  const auto ragdollLayer = engine().layers().indexOf("Ragdoll");
  if (world_ && motorcycle && ragdollLayer) world_->ignoreLayerCollision(*motorcycle, *ragdollLayer, false);
  if (auto* d = dirt.tryGet()) d->stop();
  if (auto* frame = body.tryGet())
    if (auto engineSource = frame->object().getComponent<AudioSource>()) engineSource->setEnabled(false);
  // The camera's anchor stays where the crash happened while the parts fly on.
  if (auto* anchor = camPoint.tryGet()) anchor->setParent(nullptr);

  if (!multiplayer) {
    swapInRagdoll();
    // Under the next load the four joints give way and the wheels and forks fly apart.
    weakenJoint<HingeJoint>(rearFork);
    weakenJoint<ConfigurableJoint>(rearWheel);
    weakenJoint<ConfigurableJoint>(frontWheel);
    weakenJoint<ConfigurableJoint>(frontFork);
    if (auto* exhaust = particleSystem.tryGet()) exhaust->setEmissionRate(0);
    const SceneObject* rider = characterRagdoll.tryGet();
    if (RigidBody* kicked = rider ? bodyOf(rider->child(1)) : nullptr) {
      const int r = engine().random().range(kKickMin, kKickEnd);
      kicked->addForce({0, static_cast<float>(r), 0}, ForceMode::Force);
    }
    // No further contact of the rider's body is reported.
    if (auto* trigger = bodyTrigger.tryGet()) trigger->setActive(false);
    startSequence(LoadGameOver(), "LoadGameOver");
  }

  if (sounds_) sounds_->GameOverSound();
  if (!is2D) {
    if (auto* frame = body.tryGet()) frame->setConstraints(0);
    for (const auto& part : {frontFork, frontWheel, rearFork, rearWheel})
      if (RigidBody* b = bodyOf(part)) b->setConstraints(0);
  }
  crashed = true;
  isControllable = false;
  ++statics(engine()).crashes;
  startSequence(DisableAirTimeText(), "DisableAirTimeText");
}

// The ragdoll takes the rider's place: laid out like the seated rider, it is put where
// the rider sits now, with the bike's motion at each of its parts, and leaves the bike.
void BikeController::swapInRagdoll() {
  SceneObject* rider = character.tryGet();
  if (rider) rider->setActive(false);
  SceneObject* ragdoll = characterRagdoll.tryGet();
  if (!ragdoll) return;
  if (rider) ragdoll->transform().setPose(rider->transform().position(), rider->transform().rotation());
  ragdoll->setActive(true);
  ragdoll->setParent(nullptr);
  // The rider model is drawn on the ragdoll's bodies from this frame on.
  if (auto skin = ragdoll->getComponent<RagdollSkin>()) skin->attach();
  const RigidBody* frame = body.tryGet();
  if (!frame) return;
  for (const auto& part : ragdoll->getComponentsInChildren<RigidBody>()) {
    part->setVelocity(frame->pointVelocity(part->transform().position()));
    part->setAngularVelocity(frame->angularVelocity());
  }
}

Sequence BikeController::LoadGameOver() {
  co_await waitSeconds(kLossReportDelay);
  if (BikeMenu* m = menu()) m->reportGameOver();
}

Sequence BikeController::CharJump() {
  double i = 0;
  do {
    i += 5 * engine().time().delta();
    Transform& t = character->transform();
    t.setLocalPosition(lerp(t.localPosition(), poses.jumpPosition, clamp01(i)));
    co_await nextFrame();
  } while (i < 1);
  startSequence(GobackToInitPos(), "GobackToInitPos");
}

Sequence BikeController::GobackToInitPos() {
  double i = 0;
  do {
    i += 5 * engine().time().delta();
    Transform& t = character->transform();
    t.setLocalPosition(lerp(t.localPosition(), poses.initPos, clamp01(i)));
    co_await nextFrame();
  } while (i < 1);
}

}  // namespace stuntline
