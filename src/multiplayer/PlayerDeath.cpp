// The ragdoll crash of a race bike (see PlayerDeath.hpp).
#include "multiplayer/PlayerDeath.hpp"

#include "platform/physics/Joints.hpp"

namespace stuntline::race {
namespace {

// The upward kick of the ragdoll's torso, newtons for one physics step.
constexpr int kKickMin = 30000;
constexpr int kKickEnd = 40000;  // exclusive

template <class J>
void weaken(const Handle<SceneObject>& part) {
  if (const SceneObject* o = part.tryGet())
    if (auto joint = o->getComponent<J>()) joint->setBreakForce(1);
}

}  // namespace

void playerDeath(BikeController& bike) {
  // A rider shows one crash, however many of the bike's triggers report it.
  const SceneObject* rider = bike.characterRagdoll.tryGet();
  if (rider && rider->activeSelf()) return;
  bike.swapInRagdoll();
  weaken<HingeJoint>(bike.rearFork);
  weaken<ConfigurableJoint>(bike.rearWheel);
  weaken<ConfigurableJoint>(bike.frontWheel);
  weaken<ConfigurableJoint>(bike.frontFork);
  if (auto* exhaust = bike.particleSystem.tryGet()) exhaust->setEmissionRate(0);
  const SceneObject* ragdoll = bike.characterRagdoll.tryGet();
  const auto torso = ragdoll ? ragdoll->child(1) : Handle<SceneObject>{};
  if (auto body = torso ? torso->getComponent<RigidBody>() : Handle<RigidBody>{}) {
    const int r = bike.engine().random().range(kKickMin, kKickEnd);
    body->addForce({0, static_cast<float>(r), 0}, ForceMode::Force);
  }
}

}  // namespace stuntline::race
